#pragma once
// A table of grips by text key: "model@bone", a bare model name, or "Kind@bone". The entries are kept by the
// name before the at sign, so that one probe finds every key of a model or of a hand kind, and the lookup
// of a model that has no entry at all, made for every held and worn model in every frame, costs one probe.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/transform/transform.hpp"

namespace client {

struct Grip {
  glm::vec3 t{0.0f};  // translation in the bone's space
  glm::vec3 r{0.0f};  // intrinsic X-Y-Z Euler angles, radians
  float s = 1.0f;     // uniform scale

  // Rotation Rx(rx) * Ry(ry) * Rz(rz).
  engine::Transform transform() const;
  bool operator==(const Grip&) const = default;
};

// Hashes a stored name and a viewed one alike, so that a name is looked up as the caller holds it. Not
// noexcept on purpose: the table then keeps each name's hash and never hashes a stored one again.
struct GripKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const;
};

class GripTable {
 public:
  using Entry = std::pair<std::string, Grip>;

  // The keys that start with one name: the bare name and each "name@bone".
  struct Group {
    std::optional<Grip> bare;
    std::vector<std::pair<std::string, Grip>> on_bone;  // the text after the at sign, and its grip

    const Grip* on(std::string_view bone) const;
  };

  GripTable() = default;
  GripTable(std::initializer_list<Entry> entries);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The pointer stays good until the next entry is added or erased.
  const Grip* find(std::string_view key) const;
  Grip* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Throws std::out_of_range for a key that is not there.
  const Grip& at(std::string_view key) const;
  // Adds the entry unless the key is taken; true when it was added.
  bool emplace(std::string_view key, const Grip& grip);
  void insert_or_assign(std::string_view key, const Grip& grip);
  // True when there was an entry under the key.
  bool erase(std::string_view key);
  // Every entry with its whole key, in no fixed order.
  std::vector<Entry> entries() const;

  // The keys of `name`; none when the table has no key of it.
  const Group* group(std::string_view name) const;

 private:
  Grip* slot(std::string_view key, bool create);

  std::unordered_map<std::string, Group, GripKeyHash, std::equal_to<>> groups_;
  std::size_t size_ = 0;
};

}  // namespace client
