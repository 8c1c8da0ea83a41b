#pragma once
// For the benchmark programs that link counting_new.cpp: their global operator new counts its calls, so a
// benchmark can report how many heap allocations the measured code makes.

#include <cstdint>

namespace bench_alloc {

uint64_t heap_allocations();

}  // namespace bench_alloc
