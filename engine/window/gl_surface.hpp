#pragma once

#include <glm/vec2.hpp>

#include <functional>
#include <memory>

namespace engine {

// Present while a window backend has made an OpenGL context current (a resource): the size of the
// default framebuffer in pixels. The renderer draws only when it exists.
struct GlSurface {
  std::function<glm::uvec2()> drawable_size;
  // Keeps the context alive: GL objects are deleted while it is still current, whatever order the
  // resources go in.
  std::shared_ptr<const void> context_owner;
};

// The set of the window's presenting system in the last schedule; drawing goes before it.
struct WindowPresent {};

}  // namespace engine
