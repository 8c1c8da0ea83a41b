#pragma once

#include <cstdint>

namespace engine {

// Which loader reads a file for `AssetServer::load<T>`. Each loadable asset type names its loader by
// specialising `LoaderOf<T>` next to its definition.
enum class LoaderKind : uint8_t { Image, Gltf, Shader, Font };

template <class T>
struct LoaderOf;

}  // namespace engine
