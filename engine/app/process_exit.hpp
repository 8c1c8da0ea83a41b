#pragma once

namespace engine {

// Ends the process at once with `code`, without the app's exit steps or any unwinding. Every log layer
// and the standard streams are flushed first, so that the lines written just before still arrive.
[[noreturn]] void exit_process(int code);

}  // namespace engine
