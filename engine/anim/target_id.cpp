#include "engine/anim/target_id.hpp"

#include <fmt/format.h>

namespace engine {

namespace {
// FNV-1a over each name followed by a separator byte that cannot occur in names joined by us.
constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

uint64_t mix_bytes(uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= FNV_PRIME;
  }
  hash ^= 0xffu;  // a 0xff byte never appears in UTF-8 text, so "a/b" and "ab" differ
  return hash * FNV_PRIME;
}
}  // namespace

AnimationTargetId target_id_from_path(std::span<const std::string> names_below_player) {
  AnimationTargetId id{FNV_OFFSET};
  for (const std::string& name : names_below_player)
    id = child_target_id(id, name);
  return id;
}

AnimationTargetId child_target_id(AnimationTargetId parent, std::string_view name) {
  return AnimationTargetId{mix_bytes(parent.value, name)};
}

std::string to_string(AnimationTargetId id) {
  return fmt::format("AnimationTargetId({:#018x})", id.value);
}

}  // namespace engine
