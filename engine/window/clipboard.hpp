#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why the system clipboard did not take a text, as the platform words it.
struct ClipboardError {
  std::string message;
};

// The system clipboard. Only setting text is needed: the game copies snippets out, it never pastes.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // None on success.
  [[nodiscard]] virtual std::optional<ClipboardError> set_text(std::string_view text) = 0;
};

// Keeps the last text in memory; tests make it refuse to check the failure paths.
class FakeClipboard final : public Clipboard {
 public:
  [[nodiscard]] std::optional<ClipboardError> set_text(std::string_view text) override {
    if (refusal) return ClipboardError{*refusal};
    contents = std::string(text);
    ++copies;
    return std::nullopt;
  }

  std::optional<std::string> contents;
  int copies = 0;
  // While set, every copy fails with this message.
  std::optional<std::string> refusal;
};

}  // namespace engine
