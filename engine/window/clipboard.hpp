#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/result.hpp"

namespace engine {

// The system clipboard. Only setting text is needed: the game copies snippets out, it never pastes.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // A failure says why the system clipboard did not take the text, as the platform words it.
  virtual Result<> set_text(std::string_view text) = 0;
};

// Keeps the last text in memory; tests make it refuse to check the failure paths.
class FakeClipboard final : public Clipboard {
 public:
  Result<> set_text(std::string_view text) override {
    if (refusal) return Failure{*refusal};
    contents = std::string(text);
    ++copies;
    return {};
  }

  std::optional<std::string> contents;
  int copies = 0;
  // While set, every copy fails with this message.
  std::optional<std::string> refusal;
};

}  // namespace engine
