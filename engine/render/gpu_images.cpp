/*
 * Keeps GL textures for image assets, made when first asked for and found again by handle id.
 * Sampled images are uploaded from the store and rebuilt when its revision of them changes; render
 * targets get a texture, a depth buffer and a framebuffer, and are rebuilt when their size
 * changes. Both kinds share one map, so an image that became a render target is also what
 * materials sample. The GL context must be current throughout, even for pruning, which deletes GL
 * objects.
 */
#include <algorithm>

#include "engine/log/event.hpp"
#include "engine/render/gpu_resources.hpp"

namespace engine {

namespace {

GLint address(AddressMode mode) {
  switch (mode) {
    case AddressMode::Repeat:
      return GL_REPEAT;
    case AddressMode::MirrorRepeat:
      return GL_MIRRORED_REPEAT;
    case AddressMode::ClampToEdge:
      return GL_CLAMP_TO_EDGE;
  }
  return GL_CLAMP_TO_EDGE;
}

// Each result reads mipmaps, so a texture using it needs its smaller levels, which `upload`
// generates. Linear minification with a nearest mipmap filter gives GL_LINEAR_MIPMAP_NEAREST:
// smooth within a level, with a step between levels.
GLint min_filter(const ImageSampler& sampler) {
  const bool linear = sampler.min_filter == FilterMode::Linear;
  const bool linear_mip = sampler.mipmap_filter == FilterMode::Linear;
  if (linear) return linear_mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
  return linear_mip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

void apply_sampler(GLenum target, const ImageSampler& sampler) {
  glTexParameteri(target, GL_TEXTURE_WRAP_S, address(sampler.address_u));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, address(sampler.address_v));
  glTexParameteri(target, GL_TEXTURE_WRAP_R, address(sampler.address_w));
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                  sampler.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min_filter(sampler));
  glTexParameterf(target, GL_TEXTURE_MIN_LOD, sampler.lod_min_clamp);
  glTexParameterf(target, GL_TEXTURE_MAX_LOD, sampler.lod_max_clamp);
}

GLint internal_format(ImageFormat format) {
  return format == ImageFormat::Rgba8Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
}

// glTexImage2D reads as many bytes as the dimensions call for and cannot know where the vector
// ends, so the sizes must agree first. At four bytes a pixel, a 2 by 2 image of 6 layers needs 2 *
// 2 * 6 * 4 = 96 bytes.
bool pixels_fit(const Image& image) {
  const std::size_t expected = std::size_t{image.width} * image.height * image.array_layers * 4;
  return image.width > 0 && image.height > 0 && image.pixels.size() == expected;
}

}  // namespace

// `texture` falls back to this single texel; a shader that multiplies by its sample keeps the
// other factor unchanged.
GpuImages::GpuImages() {
  white_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, white_.get());
  const uint8_t white_pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white_pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuImage* GpuImages::upload(const AssetStore<Image>* store, Handle<Image> handle) {
  if (handle.is_null() || handle == default_image || !store) return nullptr;
  const auto existing = images_.find(handle.id);
  // A render target gets its contents from drawing, so this comes before the revision check and
  // stored pixels are not copied over it.
  if (existing != images_.end() && existing->second.render_target) return &existing->second;
  const Image* image = store->get(handle);
  if (!image || !pixels_fit(*image)) return nullptr;
  const uint64_t revision = store->revision(handle);
  GpuImage& gpu = images_[handle.id];
  // The lookup above makes an empty entry for a new id. Testing the texture as well keeps that
  // entry's initial revision from passing for a finished upload.
  if (gpu.texture && gpu.revision == revision) return &gpu;
  // Assigning an empty entry deletes the old GL objects through their owners before new ones are
  // made.
  gpu = GpuImage{};
  gpu.revision = revision;
  gpu.texture = make_texture();
  gpu.size = {image->width, image->height};
  const ImageSampler sampler = image->sampler.value_or(ImageSampler{});
  const auto width = static_cast<GLsizei>(image->width);
  const auto height = static_cast<GLsizei>(image->height);
  // Rows follow each other without padding. With an alignment of 8 left set elsewhere, a row of 3
  // pixels, 12 bytes, would be read as 16 and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (image->cube_view && image->array_layers == 6) {
    gpu.target = GL_TEXTURE_CUBE_MAP;
    glBindTexture(GL_TEXTURE_CUBE_MAP, gpu.texture.get());
    const std::size_t layer_bytes = std::size_t{image->width} * image->height * 4;
    for (GLenum face = 0; face < 6; ++face) {
      // The face constants are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z, and the layers
      // must come in that order. For 2 by 2 faces a layer is 16 bytes, so face 3 (-Y) starts at
      // byte 48.
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal_format(image->format), width, height, 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data() + layer_bytes * face);
    }
    // Repeating would blend a face's border with its own opposite edge, so the image's address
    // modes are overridden while its filters stay.
    ImageSampler cube_sampler = sampler;
    cube_sampler.address_u = cube_sampler.address_v = cube_sampler.address_w = AddressMode::ClampToEdge;
    apply_sampler(GL_TEXTURE_CUBE_MAP, cube_sampler);
    // Must follow the loop: GL refuses to generate cube mipmaps until all six faces exist with
    // matching size and format.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  } else {
    // Layers beyond the first are only for cube maps.
    gpu.target = GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format(image->format), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels.data());
    apply_sampler(GL_TEXTURE_2D, sampler);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  return &gpu;
}

// A cube map also gives the white texture, because a name created as a cube map cannot be bound to
// GL_TEXTURE_2D.
GLuint GpuImages::texture(const AssetStore<Image>* store, Handle<Image> handle) {
  const GpuImage* gpu = upload(store, handle);
  return gpu && gpu->target == GL_TEXTURE_2D ? gpu->texture.get() : white_.get();
}

// There is no substitute cube: 0 tells the caller that none is available.
GLuint GpuImages::cube(const AssetStore<Image>* store, Handle<Image> handle) {
  const GpuImage* gpu = upload(store, handle);
  return gpu && gpu->target == GL_TEXTURE_CUBE_MAP ? gpu->texture.get() : 0;
}

const GpuImage* GpuImages::render_target(Handle<Image> handle, const Image& image) {
  GpuImage& gpu = images_[handle.id];
  const glm::uvec2 size{image.width, image.height};
  // An entry uploaded earlier as an ordinary image fails this test too and is replaced by a
  // target.
  if (gpu.render_target && gpu.size == size && gpu.framebuffer) return &gpu;
  gpu = GpuImage{};
  gpu.render_target = true;
  gpu.size = size;
  gpu.texture = make_texture();
  glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
  // The null pointer reserves storage without filling it; the contents are undefined until
  // something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format(image.format), static_cast<GLsizei>(size.x),
               static_cast<GLsizei>(size.y), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, and GL's default minification filter expects mipmaps, so a filter without
  // them is needed for the target to be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gpu.depth = make_renderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(size.x),
                        static_cast<GLsizei>(size.y));
  gpu.framebuffer = make_framebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture.get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth.get());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::error("engine::render", "render target image is not drawable");
    // This destroys the entry `gpu` refers to, so it must not be used afterwards; the next call
    // starts from an empty entry.
    images_.erase(handle.id);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return nullptr;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return &gpu;
}

// Without a store every entry goes, render targets included.
void GpuImages::prune(const AssetStore<Image>* store) {
  std::erase_if(images_,
                [&](const auto& entry) { return !store || !store->contains(Handle<Image>{entry.first}); });
}

}  // namespace engine
