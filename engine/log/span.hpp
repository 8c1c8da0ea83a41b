#pragma once

#include <atomic>
#include <memory>
#include <string_view>

namespace engine::log {

namespace detail {
// Raised while at least one layer is attached; the only thing a span looks at when none is.
inline std::atomic<bool> layers_attached{false};

struct OpenSpan;
struct OpenSpanDeleter {
  void operator()(OpenSpan* span) const noexcept;
};
}  // namespace detail

inline bool has_layers() noexcept {
  return detail::layers_attached.load(std::memory_order_relaxed);
}

// Opens a span with one text field and enters it on this thread; leaving the scope exits and closes
// it. Without layers this is one relaxed load: nothing is copied or allocated.
class ScopedSpan {
 public:
  ScopedSpan(std::string_view name, std::string_view field_key, std::string_view field_value) {
    if (has_layers()) open(name, field_key, field_value);
  }
  ~ScopedSpan() {
    if (open_) close();
  }
  ScopedSpan(const ScopedSpan&) = delete;
  ScopedSpan& operator=(const ScopedSpan&) = delete;

 private:
  void open(std::string_view name, std::string_view field_key, std::string_view field_value);
  void close() noexcept;

  std::unique_ptr<detail::OpenSpan, detail::OpenSpanDeleter> open_;
};

}  // namespace engine::log
