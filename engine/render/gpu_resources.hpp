#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/render_frame.hpp"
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

// Where the renderer's own uniforms sit in one program (-1: the program has none of that name).
struct ProgramUniforms {
  GLint model = -1;
  GLint normal_matrix = -1;
  GLint receives_shadows = -1;
  GLint base_color = -1;
  GLint emissive = -1;
  GLint metallic = -1;
  GLint roughness = -1;
  GLint reflectance = -1;
  GLint alpha_mode = -1;
  GLint alpha_cutoff = -1;
  GLint unlit = -1;
  GLint fog_enabled = -1;
  GLint sky_from_clip = -1;
  GLint sky_brightness = -1;
};

// Where a custom material's uniforms and samplers sit in one program, in the material's order.
struct MaterialLocations {
  uint64_t key = 0;  // the material's, with its revision: which copy these were found for
  uint64_t revision = 0;
  std::vector<GLint> uniforms;
  std::vector<GLint> textures;
};

// A linked program with its uniform locations found once: the renderer's own when it is made, a custom
// material's once per uniform name.
class GpuProgram {
 public:
  GpuProgram() = default;
  explicit GpuProgram(GlProgram program);
  GLuint get() const { return program_.get(); }
  const ProgramUniforms& uniforms() const { return uniforms_; }
  // The locations for the material at `slot` of the frame's table, found again only when another
  // material or another revision of it takes the slot.
  const MaterialLocations& material_locations(uint32_t slot, const FrameMaterial& material);

 private:
  GLint named(const std::string& name);

  GlProgram program_;
  ProgramUniforms uniforms_;
  std::unordered_map<std::string, GLint> named_;
  std::vector<MaterialLocations> by_slot_;
};

}  // namespace engine
