/*
 * Stores grips in two levels: a hash map from the name before the at sign to a group, and in the
 * group an optional bare grip beside a short list by bone. Lookups split the key, probe the map
 * once and scan the list. All insertions go through slot, which together with erase keeps the
 * entry count right and each key unique.
 */
#include "client/world/grip_table.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

namespace client {

engine::Transform Grip::transform() const {
  engine::Transform out;
  out.translation = t;
  // Applied to a vector, the product turns it about Z first, then Y, then X; swapping factors
  // would change the pose of every stored grip.
  out.rotation = glm::angleAxis(r.x, glm::vec3{1, 0, 0}) * glm::angleAxis(r.y, glm::vec3{0, 1, 0}) *
                 glm::angleAxis(r.z, glm::vec3{0, 0, 1});
  out.scale = glm::vec3(s);
  return out;
}

// Names are short: eight bytes at a time with one multiply each is several times quicker than the general
// string hash on them, and every byte still counts.
std::size_t GripKeyHash::operator()(std::string_view key) const {
  constexpr uint64_t MIX = 0x9e3779b97f4a7c15u;
  const auto step = [](uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * MIX;
    return hash ^ (hash >> 29);
  };
  // Starting from the length separates names whose padded last words would be equal, such as one
  // that ends in a zero byte and the same name without it.
  uint64_t hash = key.size();
  std::size_t at = 0;
  for (; at + sizeof(uint64_t) <= key.size(); at += sizeof(uint64_t)) {
    uint64_t word;
    // Copied because the text need not be aligned for a 64-bit read.
    std::memcpy(&word, key.data() + at, sizeof word);
    hash = step(hash, word);
  }
  // The remaining one to seven bytes are padded with zeros: a name of ten bytes takes one full
  // step and one for its last two.
  if (at < key.size()) {
    uint64_t word = 0;
    std::memcpy(&word, key.data() + at, key.size() - at);
    hash = step(hash, word);
  }
  return static_cast<std::size_t>(hash);
}

namespace {

struct SplitKey {
  std::string_view name;
  std::optional<std::string_view> bone;  // none for a bare name
};

// At the first at sign: a bone name may hold one, a model or kind name never does.
SplitKey split_key(std::string_view key) {
  const std::size_t at = key.find('@');
  if (at == std::string_view::npos) return {key, std::nullopt};
  // "Staff@hand_r" gives "Staff" and "hand_r". A key ending in the at sign gives an empty bone,
  // which is still not a bare name.
  return {key.substr(0, at), key.substr(at + 1)};
}

}  // namespace

const Grip* GripTable::Group::on(std::string_view bone) const {
  for (const auto& [name, grip] : on_bone)
    if (name == bone) return &grip;
  return nullptr;
}

GripTable::GripTable(std::initializer_list<Entry> entries) {
  // Of two entries with the same key the first one stays.
  for (const Entry& entry : entries)
    emplace(entry.first, entry.second);
}

const GripTable::Group* GripTable::group(std::string_view name) const {
  const auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : &it->second;
}

const Grip* GripTable::find(std::string_view key) const {
  const SplitKey split = split_key(key);
  const Group* named = group(split.name);
  if (!named) return nullptr;
  // A bare key never falls back to a bone entry, nor a bone key to the bare one.
  if (!split.bone) return named->bare ? &*named->bare : nullptr;
  return named->on(*split.bone);
}

Grip* GripTable::find(std::string_view key) {
  return const_cast<Grip*>(static_cast<const GripTable&>(*this).find(key));
}

const Grip& GripTable::at(std::string_view key) const {
  const Grip* grip = find(key);
  if (!grip) throw std::out_of_range("no grip under " + std::string(key));
  return *grip;
}

// Finds the grip under a key or, if asked to, creates a default one and counts it. The pointer may
// dangle after the next insertion, since the bone list can reallocate.
Grip* GripTable::slot(std::string_view key, bool create) {
  if (Grip* found = find(key)) return found;
  if (!create) return nullptr;
  const SplitKey split = split_key(key);
  auto it = groups_.find(split.name);
  if (it == groups_.end()) it = groups_.emplace(std::string(split.name), Group{}).first;
  Group& named = it->second;
  ++size_;
  if (!split.bone) return &named.bare.emplace();
  return &named.on_bone.emplace_back(std::string(*split.bone), Grip{}).second;
}

bool GripTable::emplace(std::string_view key, const Grip& grip) {
  if (find(key)) return false;
  *slot(key, true) = grip;
  return true;
}

void GripTable::insert_or_assign(std::string_view key, const Grip& grip) {
  *slot(key, true) = grip;
}

bool GripTable::erase(std::string_view key) {
  const SplitKey split = split_key(key);
  const auto it = groups_.find(split.name);
  if (it == groups_.end()) return false;
  Group& named = it->second;
  bool erased = false;
  if (!split.bone) {
    erased = named.bare.has_value();
    named.bare.reset();
  } else {
    for (auto entry = named.on_bone.begin(); entry != named.on_bone.end(); ++entry) {
      if (entry->first != *split.bone) continue;
      named.on_bone.erase(entry);
      erased = true;
      // Erasing invalidates the iterator, and no second entry for the bone can exist.
      break;
    }
  }
  if (!erased) return false;
  --size_;
  // An emptied name is dropped, so that its lookups miss at the first probe again.
  if (!named.bare && named.on_bone.empty()) groups_.erase(it);
  return true;
}

std::vector<GripTable::Entry> GripTable::entries() const {
  std::vector<Entry> out;
  out.reserve(size_);
  for (const auto& [name, named] : groups_) {
    if (named.bare) out.emplace_back(name, *named.bare);
    for (const auto& [bone, grip] : named.on_bone)
      out.emplace_back(name + '@' + bone, grip);
  }
  return out;
}

}  // namespace client
