/*
 * Turns mesh assets into vertex arrays with one buffer per attribute, made on first use and remade
 * when the store's revision changes. `get` checks the cached entry and, if it is stale, has
 * `upload` record the attribute layout and index buffer in a vertex array. Drawing then needs just
 * that array, the index type and the count. The GL context must be current, also for pruning.
 */
#include <vector>

#include "engine/render/gpu_resources.hpp"

namespace engine {

namespace {

// Works on the bound vertex array. A disabled attribute makes the shader read one constant value
// for all vertices instead of a buffer. The integer path keeps joint numbers whole rather than
// converting them to floats.
template <class T>
void upload_attribute(GlBuffer& buffer, GLuint location, const std::vector<T>& values, GLint components,
                      GLenum type, bool integer) {
  if (values.empty()) {
    glDisableVertexAttribArray(location);
    return;
  }
  buffer = make_buffer();
  glBindBuffer(GL_ARRAY_BUFFER, buffer.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(location);
  if (integer) {
    glVertexAttribIPointer(location, components, type, 0, nullptr);
  } else {
    glVertexAttribPointer(location, components, type, GL_FALSE, 0, nullptr);
  }
}

void upload(GpuMesh& gpu, const Mesh& mesh) {
  gpu.vertex_array = make_vertex_array();
  glBindVertexArray(gpu.vertex_array.get());
  upload_attribute(gpu.attributes[0], 0, mesh.positions, 3, GL_FLOAT, false);
  upload_attribute(gpu.attributes[1], 1, mesh.normals, 3, GL_FLOAT, false);
  upload_attribute(gpu.attributes[2], 2, mesh.uv0, 2, GL_FLOAT, false);
  upload_attribute(gpu.attributes[3], 3, mesh.colors, 4, GL_FLOAT, false);
  upload_attribute(gpu.attributes[4], 4, mesh.joints, 4, GL_UNSIGNED_SHORT, true);
  upload_attribute(gpu.attributes[5], 5, mesh.weights, 4, GL_FLOAT, false);
  // Type 0 means drawing without indices, with the count in vertices. An index list replaces both:
  // a quad of 4 positions and 6 indices ends with a count of 6.
  gpu.index_type = 0;
  gpu.count = static_cast<GLsizei>(mesh.positions.size());
  auto upload_indices = [&](const auto& indices, GLenum type) {
    gpu.indices = make_buffer();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(indices[0])),
                 indices.data(), GL_STATIC_DRAW);
    gpu.index_type = type;
    gpu.count = static_cast<GLsizei>(indices.size());
  };
  if (const auto* short_indices = std::get_if<std::vector<uint16_t>>(&mesh.indices)) {
    upload_indices(*short_indices, GL_UNSIGNED_SHORT);
  } else if (const auto* long_indices = std::get_if<std::vector<uint32_t>>(&mesh.indices)) {
    upload_indices(*long_indices, GL_UNSIGNED_INT);
  }
  // The element buffer binding belongs to the vertex array, so leaving it bound would let a later
  // index upload replace this mesh's indices.
  glBindVertexArray(0);
}

}  // namespace

const GpuMesh* GpuMeshes::get(const AssetStore<Mesh>* store, Handle<Mesh> handle) {
  const Mesh* mesh = store ? store->get(handle) : nullptr;
  if (!mesh || mesh->positions.empty()) return nullptr;
  const uint64_t revision = store->revision(handle);
  GpuMesh& gpu = meshes_[handle.id];
  if (gpu.revision != revision || !gpu.vertex_array) {
    gpu = GpuMesh{};
    upload(gpu, *mesh);
    gpu.revision = revision;
  }
  // An empty index list sets the count to 0 even though the mesh has positions.
  return gpu.count > 0 ? &gpu : nullptr;
}

void GpuMeshes::prune(const AssetStore<Mesh>* store) {
  std::erase_if(meshes_,
                [&](const auto& entry) { return !store || !store->contains(Handle<Mesh>{entry.first}); });
}

}  // namespace engine
