/*
 * Keeps a bounded window of values with a running sum, so that the average needs no pass over the
 * history, beside a smoothed value that outlives the window.
 */
#include "engine/diag/diagnostic.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

namespace engine {

// A history of 0 becomes 1, since `add` would otherwise pop from an empty deque.
Diagnostic::Diagnostic(std::string path, std::size_t max_history, double smoothing_factor)
    : path_(std::move(path)),
      max_history_(std::max<std::size_t>(max_history, 1)),
      smoothing_factor_(std::clamp(smoothing_factor, 0.0, 1.0)) {}

void Diagnostic::add(double value) {
  if (history_.size() == max_history_) {
    history_.pop_front();
    // Summing afresh when a value leaves keeps rounding from piling up over a long run.
    sum_ = std::accumulate(history_.begin(), history_.end(), 0.0);
  }
  history_.push_back(value);
  sum_ += value;
  // The first value seeds the smoothing; with factor 0.5, 10 then 20 gives 15.
  smoothed_ = smoothed_ ? *smoothed_ + (value - *smoothed_) * smoothing_factor_ : value;
}

std::optional<double> Diagnostic::latest() const {
  if (history_.empty()) return std::nullopt;
  return history_.back();
}

std::optional<double> Diagnostic::average() const {
  if (history_.empty()) return std::nullopt;
  return sum_ / static_cast<double>(history_.size());
}

}  // namespace engine
