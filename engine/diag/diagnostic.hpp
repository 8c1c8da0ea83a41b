#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace engine {

// One named measurement: the last `max_history` values and an exponentially smoothed value for
// display, which follows the newest value by `smoothing_factor` of the distance each time.
class Diagnostic {
 public:
  static constexpr std::size_t default_history = 120;
  static constexpr double default_smoothing = 2.0 / 121.0;

  explicit Diagnostic(std::string path, std::size_t max_history = default_history,
                      double smoothing_factor = default_smoothing);

  void add(double value);

  const std::string& path() const { return path_; }
  std::size_t max_history() const { return max_history_; }
  const std::deque<double>& history() const { return history_; }

  std::optional<double> latest() const;
  // Sum of the kept history divided by its length.
  std::optional<double> average() const;
  std::optional<double> smoothed() const { return smoothed_; }

 private:
  std::string path_;
  std::size_t max_history_;
  double smoothing_factor_;
  std::deque<double> history_;
  double sum_ = 0.0;
  std::optional<double> smoothed_;
};

}  // namespace engine
