/*
 * Teaches fmt to print entities, float vectors, quaternions and optionals of them. The vector and
 * quaternion formatters inherit one base, which parses the spec once and writes a name with its
 * components in brackets. The optional formatter builds on the formatter of the type it holds, and
 * a flag per type decides which optionals it covers.
 */
#pragma once

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <initializer_list>
#include <optional>
#include <string_view>

#include "engine/ecs/entity.hpp"

// The forms in which log lines show engine values: an entity as "{index}v{generation}", a vector as
// "Vec3(1, 2.5, -3)", a rotation as "Quat(x, y, z, w)", an empty optional of either as "None". A
// format spec ("{:.2}") applies to each component.

namespace engine::detail {

// Keeps one float formatter that holds the parsed spec and serves each component in turn. With
// "{:.1f}", the values 1, 2.5 and -3 under the name Vec3 give "Vec3(1.0, 2.5, -3.0)".
struct ComponentsFormatter {
  fmt::formatter<float> component{};

  constexpr auto parse(fmt::format_parse_context& context) { return component.parse(context); }

  template <class Context>
  auto write(std::string_view name, std::initializer_list<float> values, Context& context) const {
    auto out = fmt::format_to(context.out(), "{}(", name);
    bool first = true;
    for (const float value : values) {
      if (!first) out = fmt::format_to(out, ", ");
      first = false;
      // The float formatter writes where the context points, so the context has to move past the
      // name or separator first.
      context.advance_to(out);
      out = component.format(value, context);
    }
    return fmt::format_to(out, ")");
  }
};

// Off unless specialised below. A new type needs its own formatter and a true value here before
// its optional can be printed through this header.
template <class T>
inline constexpr bool debug_formatted = false;
template <>
inline constexpr bool debug_formatted<Entity> = true;
template <glm::length_t L, glm::qualifier Q>
inline constexpr bool debug_formatted<glm::vec<L, float, Q>> = true;
template <glm::qualifier Q>
inline constexpr bool debug_formatted<glm::qua<float, Q>> = true;

}  // namespace engine::detail

template <>
struct fmt::formatter<engine::Entity> {
  // Consumes nothing, so an entity takes no format spec; fmt rejects one.
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <class Context>
  auto format(engine::Entity e, Context& context) const {
    return fmt::format_to(context.out(), "{}v{}", e.index, e.generation);
  }
};

template <glm::qualifier Q>
struct fmt::formatter<glm::vec<2, float, Q>> : engine::detail::ComponentsFormatter {
  template <class Context>
  auto format(const glm::vec<2, float, Q>& v, Context& context) const {
    return write("Vec2", {v.x, v.y}, context);
  }
};

template <glm::qualifier Q>
struct fmt::formatter<glm::vec<3, float, Q>> : engine::detail::ComponentsFormatter {
  template <class Context>
  auto format(const glm::vec<3, float, Q>& v, Context& context) const {
    return write("Vec3", {v.x, v.y, v.z}, context);
  }
};

template <glm::qualifier Q>
struct fmt::formatter<glm::vec<4, float, Q>> : engine::detail::ComponentsFormatter {
  template <class Context>
  auto format(const glm::vec<4, float, Q>& v, Context& context) const {
    return write("Vec4", {v.x, v.y, v.z, v.w}, context);
  }
};

template <glm::qualifier Q>
struct fmt::formatter<glm::qua<float, Q>> : engine::detail::ComponentsFormatter {
  template <class Context>
  auto format(const glm::qua<float, Q>& q, Context& context) const {
    // Read by name, so w is printed last although glm's constructor takes it first.
    return write("Quat", {q.x, q.y, q.z, q.w}, context);
  }
};

// Inherits parse from the formatter of T, so a spec is read as it would be for a bare T.
template <class T>
requires engine::detail::debug_formatted<T>
struct fmt::formatter<std::optional<T>> : fmt::formatter<T> {
  template <class Context>
  auto format(const std::optional<T>& value, Context& context) const {
    // An empty optional ignores the spec: "{:.1f}" still gives "None".
    if (!value) return fmt::format_to(context.out(), "None");
    return fmt::formatter<T>::format(*value, context);
  }
};
