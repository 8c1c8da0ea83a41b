#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/shader/shader.hpp"

namespace engine {

// The renderer's GPU copies of assets, each re-made when its asset's revision moves on.

struct GpuMesh {
  uint64_t revision = 0;
  GlVertexArray vertex_array;
  std::array<GlBuffer, 6> attributes;
  GlBuffer indices;
  GLsizei count = 0;
  GLenum index_type = 0;  // 0: not indexed
};

class GpuMeshes {
 public:
  // Null while the mesh is absent or has no positions.
  const GpuMesh* get(const AssetStore<Mesh>* store, Handle<Mesh> handle);
  // Drops copies whose asset is gone.
  void prune(const AssetStore<Mesh>* store);

 private:
  std::unordered_map<AssetId, GpuMesh> meshes_;
};

struct GpuImage {
  uint64_t revision = 0;
  GlTexture texture;
  GLenum target = GL_TEXTURE_2D;
  glm::uvec2 size{0, 0};
  // Render targets only: drawn into, never filled from the asset's pixels.
  bool render_target = false;
  GlFramebuffer framebuffer;
  GlRenderbuffer depth;
};

class GpuImages {
 public:
  GpuImages();
  // The texture of an image; the white texture for the reserved default image, a null handle, an image
  // not loaded yet, or one with pixels that do not match its size.
  GLuint texture(const AssetStore<Image>* store, Handle<Image> handle);
  // A cube-map texture, or 0 while the image is missing or is no cube.
  GLuint cube(const AssetStore<Image>* store, Handle<Image> handle);
  // The framebuffer drawing into the image (made or resized to the image's size).
  const GpuImage* render_target(Handle<Image> handle, const Image& image);
  GLuint white() const { return white_.get(); }
  void prune(const AssetStore<Image>* store);

 private:
  GpuImage* upload(const AssetStore<Image>* store, Handle<Image> handle);

  std::unordered_map<AssetId, GpuImage> images_;
  GlTexture white_;
};

// A linked program with its uniforms looked up by name once.
class GpuProgram {
 public:
  GpuProgram() = default;
  explicit GpuProgram(GlProgram program);
  GLuint get() const { return program_.get(); }
  GLint location(const std::string& name);

 private:
  GlProgram program_;
  std::unordered_map<std::string, GLint> locations_;
};

// Compiles and links; on failure logs the driver's message with `label` and gives an empty program.
GlProgram build_program(const std::string& label, const std::string& vertex_source,
                        const std::string& fragment_source);

}  // namespace engine
