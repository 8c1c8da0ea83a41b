#pragma once
// A bare world in which the HUD's view builders spawn their nodes under one content node, and the walks that
// read the built tree back in draw order.

#include <functional>
#include <string>
#include <vector>

#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

namespace client {

struct HudTree {
  HudTree() : content(world.spawn(engine::UiNode{})) {}

  void build(const std::function<void(engine::Deferred&, engine::Entity)>& builder) {
    engine::Deferred commands(world, queue);
    builder(commands, content);
    queue.apply(world);
  }

  std::vector<engine::Entity> children(engine::Entity e) const {
    const auto* list = world.get<engine::Children>(e);
    return list ? list->entities : std::vector<engine::Entity>{};
  }
  // Every node below `root` (not `root` itself), parents before children, siblings in order.
  std::vector<engine::Entity> below(engine::Entity root) const {
    std::vector<engine::Entity> out;
    for (const engine::Entity child : children(root)) {
      out.push_back(child);
      for (const engine::Entity deeper : below(child))
        out.push_back(deeper);
    }
    return out;
  }
  template <class C>
  std::vector<engine::Entity> with(engine::Entity root) const {
    std::vector<engine::Entity> out;
    for (const engine::Entity e : below(root)) {
      if (world.has<C>(e)) out.push_back(e);
    }
    return out;
  }
  template <class C>
  std::vector<engine::Entity> with() const {
    return with<C>(content);
  }
  std::vector<std::string> texts(engine::Entity root) const {
    std::vector<std::string> out;
    for (const engine::Entity e : below(root)) {
      if (const auto* text = world.get<engine::UiText>(e)) out.push_back(text->text);
    }
    return out;
  }
  std::vector<std::string> texts() const { return texts(content); }
  template <class C>
  const C& get(engine::Entity e) const {
    return *world.get<C>(e);
  }

  engine::World world;
  engine::CommandQueue queue;
  engine::Entity content;
};

}  // namespace client
