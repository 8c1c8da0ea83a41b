/*
 * Turns the bytes of a .gltf or .glb into engine assets: images, materials, meshes, skins,
 * animation clips, scenes, and one document holding their handles. The JSON is measured and
 * checked as text first, then tinygltf parses it through callbacks that send file access through
 * the load context and keep images encoded. A Converter then runs its steps over the parsed model
 * in a fixed order, since later steps read tables that earlier ones fill, and appends finished
 * assets to the shared output. A Fault ends the work and becomes the output's error, while
 * features that can be left out are gathered into one warning.
 */
#include <tiny_gltf.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/asset_server.hpp"
#include "engine/assets/loader.hpp"
#include "engine/image/image_decode.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/gltf_check.hpp"
#include "engine/scene/gltf_loader.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace {

namespace tg = tinygltf;

// The JSON reader recurses per nesting level; a forged file nested a few hundred thousand levels deep
// would overflow a worker's stack, so nesting is measured (outside strings) before parsing.
constexpr int MAX_JSON_DEPTH = 128;

// Counts open brackets in a single pass, so it needs no recursion itself, and gives up at the
// first bracket that goes past `limit`. With a limit of 2, `[[1]]` passes and `[[[` fails at its
// third character. Whether brackets match is not looked at; that is left to the parser, and empty
// text passes.
bool json_depth_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      // Without this the scan would leave the string early and count brackets in its remaining
      // text as nesting.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The JSON text of a .gltf, or the JSON chunk of a .glb (none when the chunk header is malformed, which
// the reader reports itself).
std::string_view json_part(const std::vector<uint8_t>& bytes, bool binary) {
  // The result is a view into `bytes`, not a copy, so it may be used only while that vector keeps
  // its contents.
  const auto* chars = reinterpret_cast<const char*>(bytes.data());
  if (!binary) return {chars, bytes.size()};
  // A .glb opens with a 12-byte file header, then the first chunk's 4-byte length and 4-byte type,
  // which puts the JSON text at byte 20. Anything shorter has no complete chunk header, and
  // turning it away here also keeps `bytes.size() - 20` below from wrapping around.
  if (bytes.size() < 20) return {};
  uint32_t length = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  // The length is the file's own claim and is held against the bytes present: in a 100-byte file
  // 80 is accepted and 81 gives an empty view.
  if (length > bytes.size() - 20) return {};
  return {chars + 20, length};
}

// Loading stops at the first fault; the message names what was wrong.
struct Fault {
  // Copied into the load output's `error` when the conversion stops.
  std::string message;
};

// The format string is checked against its arguments at compile time, so a message with a wrong
// placeholder does not build.
template <class... Args>
Fault fault(fmt::format_string<Args...> format, Args&&... args) {
  return Fault{fmt::format(format, std::forward<Args>(args)...)};
}

// A value or the Fault that prevented it. Functions returning this can return either one directly,
// which is how a fault is handed up from the accessor readers to the conversion steps.
template <class T>
using Converted = Result<T, Fault>;

// --- file access confined to the asset root -------------------------------------------------------

bool confined_exists(const std::string& path, void* user) {
  // tinygltf passes back the untyped pointer given to SetFsCallbacks, which load_gltf_file sets to
  // its LoadContext. The cast holds only as long as the two agree.
  const auto* context = static_cast<const LoadContext*>(user);
  // A path that parse_asset_path refuses is reported as absent, before it is joined to the root
  // and the file system is asked about it.
  if (!parse_asset_path(path)) return false;
  std::error_code error;
  // The overload taking an error code does not throw on a file system error; the answer is then
  // false. A directory also counts as absent, since only regular files can be read as buffers or
  // images.
  return std::filesystem::is_regular_file(context->root / path, error);
}

// tinygltf offers this hook to expand a path. Handing the path back untouched means the text that
// is checked and read is the text the file named.
std::string keep_path(const std::string& path, void*) {
  return path;
}

// External buffers and images are held to the glTF file's own size limit, checked before they are read.
bool confined_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  const auto* context = static_cast<const LoadContext*>(user);
  Result<std::vector<uint8_t>> bytes = context->read(path);
  // The reason is appended, not assigned, because the reader gathers its messages in one string;
  // load_gltf_file later folds the line breaks into spaces.
  if (!bytes) {
    if (err) *err += fmt::format("cannot read \"{}\": {}\n", path, bytes.error());
    return false;
  }
  *out = std::move(bytes.value());
  return true;
}

// The callback set has a slot for writing, but loading has no use for it, so this one fails
// whatever it is asked.
bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not supported\n";
  return false;
}

// Images are decoded by us later, with our limits; tinygltf only hands over their encoded bytes.
struct ImageBytes {
  // Encoded bytes at the image's index in the file. An entry is empty, or the list too short, for
  // an image that never arrived; convert_textures checks both.
  std::vector<std::vector<uint8_t>> by_index;
};

bool keep_image_bytes(tg::Image*, const int index, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void* user) {
  auto* images = static_cast<ImageBytes*>(user);
  // Returns true even when there is nothing to store, so the callback does not fail the whole file
  // over one image. The gap shows up later as a warning from convert_textures.
  if (index < 0 || size < 0) return true;
  const auto at = static_cast<std::size_t>(index);
  // Grows to fit whatever index arrives, so images may come in any order. If image 2 comes first,
  // entries 0 and 1 are created empty.
  if (images->by_index.size() <= at) images->by_index.resize(at + 1);
  // The bytes are copied because the reader's pointer is not ours to keep after the callback
  // returns.
  images->by_index[at].assign(bytes, bytes + size);
  return true;
}

// --- accessors ---------------------------------------------------------------------------------------

bool finite(double v) {
  // std::isfinite is overloaded and cannot be named directly as an algorithm's predicate; this
  // plain function can, as the std::all_of calls below need.
  return std::isfinite(v);
}

// Bytes in one component. Zero marks an unknown type, which locate_accessor turns into a fault
// before the size is used as a divisor.
std::size_t component_size(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Components in one element. Types the converter does not read, such as 2x2 and 3x3 matrices, give
// 0, which never equals the count a caller asks for and so ends as a wrong-type fault.
std::size_t component_count(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    default:
      return 0;
  }
}

// glTF caps strides at 252 bytes; with that cap and views inside their buffers no offset sum below can
// overflow.
bool view_fits(const tg::BufferView& view, const tg::Buffer& buffer) {
  // The offset is compared first, so the subtraction cannot wrap around. With a 100-byte buffer
  // and an offset of 40, a length of 60 fits and 61 does not.
  const std::size_t size = buffer.data.size();
  return view.byteStride <= 252 && view.byteOffset <= size && view.byteLength <= size - view.byteOffset;
}

// Where an accessor's elements lie in their buffer, once the whole chain (accessor, view, buffer) has been
// checked against the bytes that are really there.
struct ElementRange {
  // Points at element 0 inside the model's buffer and owns nothing, so it is usable only while the
  // model lives and its buffer is not resized.
  const uint8_t* base = nullptr;
  uint64_t count = 0;
  uint64_t stride = 0;
  int component_type = 0;
  bool normalized = false;
};

// The common gate for vertex data, joints, animation keys, matrices and the narrower index lists.
// `components` is what the caller expects in an element, `what` only names the data in messages,
// and `as_integers` chooses between raw integers and values that read as floats. Each index is
// tested before it is used as a subscript, so the order of the checks matters.
Converted<ElementRange> locate_accessor(const tg::Model& model, int index, std::size_t components,
                                        const char* what, bool as_integers) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
    return fault("{} accessor {} out of range", what, index);
  }
  const tg::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
  // A sparse accessor replaces some of its elements from a second list, so reading its buffer view
  // alone would give wrong values without any sign of it.
  if (accessor.sparse.isSparse) return fault("{} accessor {} is sparse, which is not supported", what, index);
  if (component_count(accessor.type) != components)
    return fault("{} accessor {} has the wrong type", what, index);
  const std::size_t size = component_size(accessor.componentType);
  if (size == 0) return fault("{} accessor {} has an unknown component type", what, index);
  if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
    return fault("{} accessor {} has no valid buffer view", what, index);
  }
  const tg::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
    return fault("{} accessor {}: buffer view names a missing buffer", what, index);
  }
  const tg::Buffer& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
  // A float VEC3 makes an element of 4 * 3 = 12 bytes. A view stride of 0 means tightly packed, so
  // the element size then serves as the stride.
  const uint64_t element = uint64_t{size} * components;
  const uint64_t stride = view.byteStride == 0 ? element : view.byteStride;
  if (!view_fits(view, buffer)) return fault("{} accessor {}: buffer view runs past its buffer", what, index);
  // A stride shorter than an element would make neighbours overlap, and one that is not a multiple
  // of the component size would misalign the components.
  if (stride < element || view.byteStride % size != 0)
    return fault("{} accessor {}: bad byte stride", what, index);
  const uint64_t count = accessor.count;
  // The last element needs only its own bytes, not a whole stride. Three 12-byte elements at
  // stride 16 from offset 0 end at 0 + 16 * 2 + 12 = 44, so a 44-byte view is enough. An empty
  // accessor skips the test, as `count - 1` would wrap around.
  if (count > 0) {
    // Checked in this order so that the end offset is only computed once it cannot overflow.
    if (accessor.byteOffset > view.byteLength || count > view.byteLength ||
        uint64_t{accessor.byteOffset} + stride * (count - 1) + element > view.byteLength) {
      return fault("{} accessor {} runs past its buffer view", what, index);
    }
  }
  // Together these three tests allow raw integers for index-like data, and floats or normalised
  // integers for everything else. A plain integer where a float is wanted is refused instead of
  // being converted silently.
  if (accessor.normalized && as_integers) return fault("{} accessor {} must not be normalised", what, index);
  if (!as_integers && !accessor.normalized && accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
    return fault("{} accessor {} must hold floats", what, index);
  }
  if (as_integers && accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
    return fault("{} accessor {} must hold integers", what, index);
  }
  return ElementRange{buffer.data.data() + view.byteOffset + accessor.byteOffset, count, stride,
                      accessor.componentType, accessor.normalized};
}

// One component as a float: normalised integers scaled to 0..1 or -1..1, others as they are; none for a
// non-finite float or a 32-bit integer, which only index lists may hold.
std::optional<float> component_value(const uint8_t* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float value;
      // The bytes are copied out because `p` points into a byte buffer and may not be aligned for
      // the wider type; the 16-bit cases below do the same.
      std::memcpy(&value, p, 4);
      if (!std::isfinite(value)) return std::nullopt;
      return value;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return normalized ? static_cast<float>(*p) / 255.0f : static_cast<float>(*p);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const auto v = static_cast<int8_t>(*p);
      // Signed types have one more negative value than positive ones: -128 / 127 is about -1.008,
      // so the result is clamped to -1. The 16-bit case does the same for -32768.
      return normalized ? std::max(static_cast<float>(v) / 127.0f, -1.0f) : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? static_cast<float>(v) / 65535.0f : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::max(static_cast<float>(v) / 32767.0f, -1.0f) : static_cast<float>(v);
    }
    default:
      return std::nullopt;
  }
}

// component_value gives nothing for just two reasons, so the component type alone tells which
// message fits: a float must have been non-finite, and anything else must have been a 32-bit
// integer.
Fault component_fault(int type, const char* what, int index) {
  if (type == TINYGLTF_COMPONENT_TYPE_FLOAT)
    return fault("{} accessor {} holds a non-finite value", what, index);
  return fault("{} accessor {}: 32-bit integers are only allowed for indices", what, index);
}

// The elements of `range` as floats into `out`, which holds `range.count * components` of them.
std::optional<Fault> write_floats(const ElementRange& range, std::size_t components, float* out,
                                  const char* what, int index) {
  const std::size_t size = component_size(range.component_type);
  // The block copy is right only when elements follow one another without a gap. A float VEC3
  // qualifies at stride 12, but at stride 24, as in interleaved vertices, it has to take the loop
  // below.
  if (range.component_type == TINYGLTF_COMPONENT_TYPE_FLOAT && range.stride == size * components) {
    // Tightly packed floats, the common case, are copied as one block.
    const std::size_t total = static_cast<std::size_t>(range.count) * components;
    // An empty list may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (total > 0) std::memcpy(out, range.base, total * sizeof(float));
    // The values are tested after the copy, so `out` can already hold a non-finite number when the
    // fault is returned. The callers drop their list in that case.
    if (!std::all_of(out, out + total, [](float v) { return std::isfinite(v); }))
      return component_fault(range.component_type, what, index);
    return std::nullopt;
  }
  // The general path, for gaps between elements and for normalised integers. `out` moves on one
  // float at a time, so the result is packed whatever the source stride was.
  for (uint64_t i = 0; i < range.count; ++i) {
    const uint8_t* item = range.base + i * range.stride;
    for (std::size_t c = 0; c < components; ++c) {
      const auto value = component_value(item + c * size, range.component_type, range.normalized);
      if (!value) return component_fault(range.component_type, what, index);
      *out++ = *value;
    }
  }
  return std::nullopt;
}

// An accessor's elements as float vectors, written straight into the list they end up in.
template <class V>
Converted<std::vector<V>> read_vectors(const tg::Model& model, int index, const char* what) {
  // The element width follows from the vector type: glm::vec3 is 12 bytes and so 3 floats. The
  // assertion refuses a type with padding, since the list is filled through a plain float pointer.
  constexpr std::size_t components = sizeof(V) / sizeof(float);
  static_assert(sizeof(V) == components * sizeof(float));
  auto range = locate_accessor(model, index, components, what, false);
  if (!range) return range.error();
  const ElementRange& elements = range.value();
  // Sized only after locate_accessor has held the count against the bytes in the view, so a huge
  // count in a small file becomes a fault and not a huge allocation.
  std::vector<V> out(static_cast<std::size_t>(elements.count));
  if (auto f = write_floats(elements, components, reinterpret_cast<float*>(out.data()), what, index)) {
    return *f;
  }
  return out;
}

// An accessor's elements as floats, `components` to an element.
Converted<std::vector<float>> read_accessor(const tg::Model& model, int index, std::size_t components,
                                            const char* what, bool as_integers = false) {
  auto range = locate_accessor(model, index, components, what, as_integers);
  if (!range) return range.error();
  const ElementRange& elements = range.value();
  // The list is flat: element i starts at `i * components`. Four matrices of 16 components give 64
  // floats, the last starting at 48.
  std::vector<float> out(static_cast<std::size_t>(elements.count) * components);
  if (auto f = write_floats(elements, components, out.data(), what, index)) return *f;
  return out;
}

// Joint indices with the largest of them, against which each skin that uses the mesh is checked.
struct JointList {
  std::vector<JointIndices> joints;
  // Stays at -1 for an empty list, which is below every joint count and so passes the comparison
  // in convert_skins.
  float largest = -1.0f;
};

// Reads four joint indices per vertex and notes the largest on the way, so convert_skins need not
// go through the list again. The joints are not checked against a skin here, because one mesh may
// be used with several skins.
Converted<JointList> read_joints(const tg::Model& model, int index) {
  auto range = locate_accessor(model, index, 4, "JOINTS_0", true);
  if (!range) return range.error();
  const ElementRange& elements = range.value();
  const std::size_t size = component_size(elements.component_type);
  JointList list;
  list.joints.resize(static_cast<std::size_t>(elements.count));
  if (elements.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
      elements.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
    // The widths joint lists are written in, read without a per-component switch.
    uint16_t largest = 0;
    for (std::size_t i = 0; i < list.joints.size(); ++i) {
      const uint8_t* item = elements.base + i * elements.stride;
      for (std::size_t c = 0; c < 4; ++c) {
        uint16_t joint = item[c];
        // For bytes the line above already holds the value. For 16-bit joints it took just one
        // byte, and this copy replaces it with both.
        if (size == 2) std::memcpy(&joint, item + c * 2, 2);
        list.joints[i][c] = joint;
        largest = std::max(largest, joint);
      }
    }
    if (!list.joints.empty()) list.largest = static_cast<float>(largest);
    return list;
  }
  for (std::size_t i = 0; i < list.joints.size(); ++i) {
    const uint8_t* item = elements.base + i * elements.stride;
    for (std::size_t c = 0; c < 4; ++c) {
      const auto value = component_value(item + c * size, elements.component_type, false);
      // 32-bit joints end here, because component_value has no result for them.
      if (!value) return component_fault(elements.component_type, "JOINTS_0", index);
      list.largest = std::max(list.largest, *value);
      list.joints[i][c] = static_cast<uint16_t>(*value);
    }
  }
  return list;
}

// Index lists keep their width: 8- and 16-bit lists become 16-bit, 32-bit lists stay 32-bit.
Converted<MeshIndices> read_indices(const tg::Model& model, int index, std::size_t vertex_count) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
    return fault("index accessor {} out of range", index);
  }
  const tg::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
  // 32-bit lists are read on their own path straight into integers. A float holds whole numbers
  // exactly only up to 2^24, so passing through component_value's floats could change large
  // indices.
  if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    if (accessor.sparse.isSparse || accessor.type != TINYGLTF_TYPE_SCALAR || accessor.bufferView < 0 ||
        static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
      return fault("index accessor {} is malformed", index);
    }
    const tg::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
      return fault("index accessor {}: buffer view names a missing buffer", index);
    }
    const tg::Buffer& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
    const uint64_t stride = view.byteStride == 0 ? 4 : view.byteStride;
    const uint64_t count = accessor.count;
    // The order counts: view_fits caps the stride at 252 and the count is held to the view's
    // length before the product is formed, so it cannot overflow. Six packed indices from offset 0
    // need 0 + 4 * 5 + 4 = 24 bytes.
    if (stride < 4 || !view_fits(view, buffer) || accessor.byteOffset > view.byteLength ||
        count > view.byteLength ||
        (count > 0 && uint64_t{accessor.byteOffset} + stride * (count - 1) + 4 > view.byteLength)) {
      return fault("index accessor {} runs past its buffer", index);
    }
    std::vector<uint32_t> out(static_cast<std::size_t>(count));
    const uint8_t* base = buffer.data.data() + view.byteOffset + accessor.byteOffset;
    // Packed indices are copied as one block, and any wider stride is stepped through index by
    // index. Both write into aligned storage, whatever the alignment of the source.
    if (stride == 4) {
      if (!out.empty()) std::memcpy(out.data(), base, out.size() * 4);
    } else {
      for (std::size_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], base + i * stride, 4);
    }
    // Testing the largest index covers the whole list. With 3 vertices, 2 is the last valid index
    // and 3 is a fault.
    if (!out.empty() && *std::max_element(out.begin(), out.end()) >= vertex_count)
      return fault("index out of range in accessor {}", index);
    if (out.size() % 3 != 0) return fault("index accessor {} does not hold whole triangles", index);
    return MeshIndices{std::move(out)};
  }
  if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
    return fault("index accessor {} has an invalid component type", index);
  }
  auto range = locate_accessor(model, index, 1, "index", true);
  if (!range) return range.error();
  const ElementRange& elements = range.value();
  std::vector<uint16_t> out(static_cast<std::size_t>(elements.count));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const uint8_t* item = elements.base + i * elements.stride;
    if (elements.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
      // A byte is widened to 16 bits with its value unchanged, so the mesh has two index widths to
      // deal with and not three.
      out[i] = *item;
    } else {
      std::memcpy(&out[i], item, 2);
    }
    if (out[i] >= vertex_count) return fault("index out of range in accessor {}", index);
  }
  if (out.size() % 3 != 0) return fault("index accessor {} does not hold whole triangles", index);
  return MeshIndices{std::move(out)};
}

// --- the conversion ----------------------------------------------------------------------------------

struct ScenePrimitiveSource {
  // Handle and material index of a converted primitive, kept beside its bounds because the mesh
  // data is moved into the output before convert_scenes needs them.
  GltfPrimitive primitive;
  Aabb aabb;
};

// Carries one parsed model through the conversion steps. The model, context, image bytes and
// output are held by reference and must outlive it. The members below are tables passed between
// steps, so run() must go through the steps in its order, and a converter is meant for a single
// run.
struct Converter {
  const tg::Model& model;
  const LoadContext& context;
  const ImageBytes& images;
  LoadOutput& out;
  // Names of features left out. A set, so a feature met many times is named once, and the final
  // warning lists the names in sorted order.
  std::set<std::string> skipped{};

  std::vector<int> parents{};                   // per node, -1 for roots
  std::vector<AnimationTargetId> target_ids{};  // per node, relative to its root
  // Per node, the names from below the root down to the node, joined with slashes. The root's own
  // name is not part of it: for Rig > Hips > Spine the last entry is "Hips/Spine" and the first is
  // empty.
  std::vector<std::string> target_paths{};
  // Per node, true once an animation channel moves it. Filled by convert_animations and copied
  // into scene nodes by convert_scenes.
  std::vector<bool> animated{};
  std::vector<std::vector<ScenePrimitiveSource>>
      primitives{};                                     // per mesh: the primitives that were converted
  std::vector<std::vector<glm::mat4>> skin_matrices{};  // per skin
  std::map<int, float> largest_joint{};                 // per JOINTS_0 accessor read so far
  Gltf document{};
  // Null until a primitive without a material is met; see fallback_material.
  Handle<StandardMaterial> default_material{};

  AssetId id(std::string_view label) const { return context.id_for_label(label); }

  // Required extensions were checked on the JSON already, before any accessor was read.
  std::optional<Fault> check_extensions() {
    // An extension that is merely used may be ignored at a loss of detail, so it is noted and the
    // load goes on. This step never faults; it returns an optional to share the signature of the
    // other steps.
    for (const auto& name : model.extensionsUsed) {
      if (std::find(SUPPORTED_GLTF_EXTENSIONS.begin(), SUPPORTED_GLTF_EXTENSIONS.end(), name) ==
          SUPPORTED_GLTF_EXTENSIONS.end()) {
        skipped.insert("extension " + name);
      }
    }
    if (!model.cameras.empty()) skipped.insert("cameras");
    return std::nullopt;
  }

  // Proves that the nodes form a forest, fills `parents`, and then derives each node's animation
  // target from its path. It also range-checks the mesh and skin indices, and the later steps use
  // those without testing them again.
  std::optional<Fault> check_nodes() {
    const std::size_t count = model.nodes.size();
    parents.assign(count, -1);
    for (std::size_t n = 0; n < count; ++n) {
      const tg::Node& node = model.nodes[n];
      for (const int child : node.children) {
        if (child < 0 || static_cast<std::size_t>(child) >= count)
          return fault("node {} has a child out of range", n);
        // The parent entry doubles as a "seen" mark: if it is no longer -1, another node, or the
        // same child list, has claimed this child before.
        if (static_cast<std::size_t>(child) == n || parents[static_cast<std::size_t>(child)] != -1) {
          return fault("node {} is recursive or has two parents", child);
        }
        parents[static_cast<std::size_t>(child)] = static_cast<int>(n);
      }
      if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) >= model.meshes.size()) {
        return fault("node {} names a missing mesh", n);
      }
      if (node.skin >= 0 && static_cast<std::size_t>(node.skin) >= model.skins.size()) {
        return fault("node {} names a missing skin", n);
      }
      if (node.camera >= 0) skipped.insert("cameras");
      if (!node.weights.empty()) skipped.insert("morph target weights");
    }
    // With one parent each, a loop is a set of nodes none of which reaches a root.
    target_ids.assign(count, AnimationTargetId{});
    target_paths.assign(count, {});
    std::vector<uint8_t> done(count, 0);
    for (std::size_t n = 0; n < count; ++n) {
      std::vector<std::size_t> chain;
      std::size_t at = n;
      // Climbs from the node to the nearest finished ancestor or to a root, noting the nodes on
      // the way. Finished nodes stop the climb, so shared ancestors are worked out once.
      while (!done[at] && parents[at] != -1) {
        chain.push_back(at);
        at = static_cast<std::size_t>(parents[at]);
        // A real chain cannot hold more nodes than the file has, so a longer one must be going
        // round in a circle.
        if (chain.size() > count) return fault("node {} is part of a loop", n);
      }
      if (!done[at]) {
        // Every root gets the identifier of the empty path, so a clip's targets do not depend on
        // what the root node is called.
        target_ids[at] = target_id_from_path({});
        done[at] = 1;
      }
      // The chain was gathered from the bottom up, so it is walked backwards: a node's identifier
      // and path extend its parent's, which must exist first.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto parent = static_cast<std::size_t>(parents[*it]);
        target_ids[*it] = child_target_id(target_ids[parent], model.nodes[*it].name);
        target_paths[*it] = target_paths[parent].empty() ? model.nodes[*it].name
                                                         : target_paths[parent] + "/" + model.nodes[*it].name;
        done[*it] = 1;
      }
    }
    return std::nullopt;
  }

  // A node gives its placement either as a matrix or as separate translation, rotation and scale;
  // a matrix wins if present. An absent part keeps the value of a default Transform. Faults on
  // wrong lengths and non-finite numbers, which is why run() calls it for the whole node list
  // before document_nodes relies on it.
  Converted<Transform> node_transform(std::size_t n) const {
    const tg::Node& node = model.nodes[n];
    Transform transform;
    if (!node.matrix.empty()) {
      if (node.matrix.size() != 16 || !std::all_of(node.matrix.begin(), node.matrix.end(), finite)) {
        return fault("node {} has a malformed matrix", n);
      }
      glm::mat4 matrix;
      // glTF and glm both store matrices column by column, so the sixteen numbers are copied in
      // order without a transpose.
      for (int i = 0; i < 16; ++i)
        glm::value_ptr(matrix)[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
      return from_matrix(matrix);
    }
    const auto check = [&](const std::vector<double>& v, std::size_t size) {
      return v.empty() || (v.size() == size && std::all_of(v.begin(), v.end(), finite));
    };
    if (!check(node.translation, 3) || !check(node.rotation, 4) || !check(node.scale, 3)) {
      return fault("node {} has a malformed translation, rotation or scale", n);
    }
    if (!node.translation.empty()) {
      transform.translation = {node.translation[0], node.translation[1], node.translation[2]};
    }
    if (!node.rotation.empty()) {
      // glTF writes a quaternion as x, y, z, w while glm's constructor takes w first, hence index
      // 3 before 0, 1 and 2.
      const glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                        static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
      const float length = glm::length(q);
      // Normalising divides by the length, so a zero quaternion has to be refused. A file's [0, 0,
      // 0, 2] has length 2 and becomes the identity [0, 0, 0, 1].
      if (!(length > 0.0f)) return fault("node {} has a zero rotation", n);
      transform.rotation = q / length;
    }
    if (!node.scale.empty()) transform.scale = {node.scale[0], node.scale[1], node.scale[2]};
    return transform;
  }

  ImageSampler sampler_of(int index) const {
    ImageSampler sampler;
    // glTF lets a texture go without a sampler and then asks for repeat wrapping. An index past
    // the list is treated the same way, not as a fault.
    if (index < 0 || static_cast<std::size_t>(index) >= model.samplers.size()) {
      sampler.address_u = sampler.address_v = AddressMode::Repeat;
      return sampler;
    }
    const tg::Sampler& s = model.samplers[static_cast<std::size_t>(index)];
    const auto wrap = [](int mode) {
      if (mode == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) return AddressMode::ClampToEdge;
      if (mode == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT) return AddressMode::MirrorRepeat;
      return AddressMode::Repeat;
    };
    sampler.address_u = wrap(s.wrapS);
    sampler.address_v = wrap(s.wrapT);
    if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) sampler.mag_filter = FilterMode::Nearest;
    // glTF packs the minifying filter and the choice between mip levels into one value, which is
    // split into two settings here. Only the nearest parts are written; linear or unspecified
    // parts keep the defaults of ImageSampler.
    switch (s.minFilter) {
      case TINYGLTF_TEXTURE_FILTER_NEAREST:
      case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
        sampler.min_filter = FilterMode::Nearest;
        sampler.mipmap_filter = FilterMode::Nearest;
        break;
      case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST:
        sampler.mipmap_filter = FilterMode::Nearest;
        break;
      case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR:
        sampler.min_filter = FilterMode::Nearest;
        break;
      default:
        break;
    }
    return sampler;
  }

  std::optional<Fault> convert_textures() {
    for (std::size_t t = 0; t < model.textures.size(); ++t) {
      const tg::Texture& texture = model.textures[t];
      const Handle<Image> handle{id(fmt::format("Texture{}", t))};
      // The handle is added before the image is looked at, so that `document.textures` keeps one
      // entry per file texture and a material's texture index still finds the right one. A texture
      // left out below therefore has a handle but no asset in this output.
      document.textures.push_back(handle);
      if (texture.source < 0 || static_cast<std::size_t>(texture.source) >= model.images.size()) {
        return fault("texture {} names a missing image", t);
      }
      const auto source = static_cast<std::size_t>(texture.source);
      if (source >= images.by_index.size() || images.by_index[source].empty()) {
        out.warnings.push_back(fmt::format("image {} has no data; texture {} left out", source, t));
        continue;
      }
      // Decoding happens per texture, not per image, because the sampler is part of the settings.
      // Two textures sharing an image with different samplers become two assets.
      auto image =
          decode_image(images.by_index[source], ImageLoadSettings{sampler_of(texture.sampler), true});
      if (!image) {
        out.warnings.push_back(fmt::format("image {}: {}; texture {} left out", source, image.error(), t));
        continue;
      }
      out.assets.push_back(loaded_asset(handle.id, std::move(image.value())));
    }
    return std::nullopt;
  }

  std::optional<Fault> convert_materials() {
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
      const tg::Material& source = model.materials[m];
      StandardMaterial material;
      material.name = source.name;
      const auto& pbr = source.pbrMetallicRoughness;
      const auto& base = pbr.baseColorFactor;
      // The alpha cutoff and the factors are tested together before any is used. Clamping would
      // not catch a NaN, since std::clamp relies on comparisons that are false for it.
      if (base.size() != 4 || !std::all_of(base.begin(), base.end(), finite) || !finite(pbr.metallicFactor) ||
          !finite(pbr.roughnessFactor) || !finite(source.alphaCutoff) ||
          (!source.emissiveFactor.empty() && source.emissiveFactor.size() != 3) ||
          !std::all_of(source.emissiveFactor.begin(), source.emissiveFactor.end(), finite)) {
        return fault("material {} has malformed factors", m);
      }
      material.base_color = glm::vec4(base[0], base[1], base[2], base[3]);
      material.metallic = static_cast<float>(std::clamp(pbr.metallicFactor, 0.0, 1.0));
      material.perceptual_roughness = static_cast<float>(std::clamp(pbr.roughnessFactor, 0.0, 1.0));
      if (source.emissiveFactor.size() == 3) {
        material.emissive =
            glm::vec3(source.emissiveFactor[0], source.emissiveFactor[1], source.emissiveFactor[2]);
      }
      const int texture = pbr.baseColorTexture.index;
      if (texture >= 0) {
        // `document.textures` has one entry per file texture by now, so this test relies on
        // convert_textures having run first.
        if (static_cast<std::size_t>(texture) >= document.textures.size()) {
          return fault("material {} names a missing texture", m);
        }
        material.base_color_texture = document.textures[static_cast<std::size_t>(texture)];
      }
      if (source.alphaMode == "MASK") {
        material.alpha_mode = AlphaMode::Mask;
      } else if (source.alphaMode == "BLEND") {
        material.alpha_mode = AlphaMode::Blend;
      } else if (source.alphaMode != "OPAQUE") {
        return fault("material {} has the unknown alpha mode \"{}\"", m, source.alphaMode);
      }
      material.alpha_cutoff = static_cast<float>(source.alphaCutoff);
      material.double_sided = source.doubleSided;
      // Back faces have to be kept when both sides are meant to be seen, so culling follows the
      // double-sided flag.
      material.cull_mode = source.doubleSided ? CullMode::None : CullMode::Back;
      material.unlit = source.extensions.contains("KHR_materials_unlit");
      const Handle<StandardMaterial> handle{id(fmt::format("Material{}", m))};
      document.materials.push_back(handle);
      out.assets.push_back(loaded_asset(handle.id, std::move(material)));
    }
    return std::nullopt;
  }

  // Builds one mesh from the primitive's attributes. Positions are required and set the vertex
  // count that each other attribute must match; absent attributes leave their list empty. The mesh
  // and primitive numbers `m` and `p` serve only the messages.
  Converted<Mesh> convert_primitive(const tg::Primitive& primitive, std::size_t m, std::size_t p) {
    const auto attribute = [&](const char* name) {
      const auto found = primitive.attributes.find(name);
      return found == primitive.attributes.end() ? -1 : found->second;
    };
    const int position = attribute("POSITION");
    if (position < 0) return fault("mesh {} primitive {} has no positions", m, p);
    Mesh mesh;
    auto positions = read_vectors<glm::vec3>(model, position, "position");
    if (!positions) return positions.error();
    mesh.positions = std::move(positions.value());
    const std::size_t count = mesh.positions.size();

    // Reads an optional attribute into `target`, whose element type decides how many components
    // are expected: a list of glm::vec3 asks for VEC3. An absent attribute is no fault and leaves
    // the target as it was.
    const auto read_into = [&](const char* name, auto& target) -> std::optional<Fault> {
      const int index = attribute(name);
      if (index < 0) return std::nullopt;
      using V = typename std::decay_t<decltype(target)>::value_type;
      auto values = read_vectors<V>(model, index, name);
      if (!values) return values.error();
      if (values.value().size() != count) return fault("mesh {} primitive {}: {} count differs", m, p, name);
      target = std::move(values.value());
      return std::nullopt;
    };
    if (auto f = read_into("NORMAL", mesh.normals)) return *f;
    if (auto f = read_into("TEXCOORD_0", mesh.uv0)) return *f;
    const int color = attribute("COLOR_0");
    if (color >= 0) {
      // Colours may come as RGB or RGBA, and read_into expects one fixed width, so the accessor's
      // type is looked at first. An index out of range counts as not RGB and is reported by the
      // ordinary read.
      const bool rgb_only = model.accessors.size() > static_cast<std::size_t>(color) &&
                            model.accessors[static_cast<std::size_t>(color)].type == TINYGLTF_TYPE_VEC3;
      if (rgb_only) {
        std::vector<glm::vec3> rgb;
        if (auto f = read_into("COLOR_0", rgb)) return *f;
        mesh.colors.reserve(rgb.size());
        for (const auto& c : rgb)
          mesh.colors.emplace_back(c, 1.0f);
      } else if (auto f = read_into("COLOR_0", mesh.colors)) {
        return *f;
      }
    }
    // Joints do not go through read_into, as they must stay integers. Their largest index is
    // stored under the accessor's number for convert_skins to compare with the skins.
    if (const int joints = attribute("JOINTS_0"); joints >= 0) {
      auto list = read_joints(model, joints);
      if (!list) return list.error();
      auto& read = list.value();
      if (read.joints.size() != count) return fault("mesh {} primitive {}: JOINTS_0 count differs", m, p);
      largest_joint[joints] = read.largest;
      mesh.joints = std::move(read.joints);
    }
    if (auto f = read_into("WEIGHTS_0", mesh.weights)) return *f;
    if (primitive.indices >= 0) {
      auto indices = read_indices(model, primitive.indices, count);
      if (!indices) return indices.error();
      mesh.indices = std::move(indices.value());
    } else if (count % 3 != 0) {
      return fault("mesh {} primitive {} does not hold whole triangles", m, p);
    }
    if (!primitive.targets.empty()) skipped.insert("morph targets");
    return mesh;
  }

  std::optional<Fault> convert_meshes() {
    primitives.resize(model.meshes.size());
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
      const tg::Mesh& source = model.meshes[m];
      GltfMesh mesh{source.name, {}};
      if (!source.weights.empty()) skipped.insert("morph target weights");
      for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        const tg::Primitive& primitive = source.primitives[p];
        // tinygltf leaves the mode at -1 when none is given, and glTF's default is a triangle
        // list, so both values are accepted.
        if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES) {
          skipped.insert("primitives other than triangle lists");
          continue;
        }
        if (primitive.material >= 0 &&
            static_cast<std::size_t>(primitive.material) >= model.materials.size()) {
          return fault("mesh {} primitive {} names a missing material", m, p);
        }
        auto converted = convert_primitive(primitive, m, p);
        if (!converted) return converted.error();
        Mesh& data = converted.value();
        const Aabb aabb = compute_aabb(data).value_or(Aabb{});
        // The label uses the primitive's number in the file, not its place in the converted list.
        // If primitive 0 is skipped, primitive 1 is still "Primitive1" although it is the first
        // entry in `mesh.primitives`.
        const Handle<Mesh> handle{id(fmt::format("Mesh{}/Primitive{}", m, p))};
        std::optional<uint32_t> material;
        // Left empty when the file names no material. The scene nodes then receive the fallback
        // material, while the document keeps showing that none was given.
        if (primitive.material >= 0) material = static_cast<uint32_t>(primitive.material);
        mesh.primitives.push_back({handle, material});
        // The handle and bounds are recorded before the mesh data is moved into the output on the
        // next line.
        primitives[m].push_back({{handle, material}, aabb});
        out.assets.push_back(loaded_asset(handle.id, std::move(data)));
      }
      document.meshes.push_back(std::move(mesh));
    }
    return std::nullopt;
  }

  // Converts the skins, then checks each node that has both a mesh and a skin. The second part
  // uses `largest_joint`, so this step has to follow convert_meshes.
  std::optional<Fault> convert_skins() {
    for (std::size_t s = 0; s < model.skins.size(); ++s) {
      const tg::Skin& source = model.skins[s];
      Skin skin;
      // Joint lists hold 16-bit indices, which reach from 0 to 65535, so a skin can have at most
      // 65536 addressable joints.
      if (source.joints.size() > 65536) return fault("skin {} has too many joints", s);
      for (const int joint : source.joints) {
        if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size()) {
          return fault("skin {} names a missing joint node", s);
        }
        skin.joint_nodes.push_back(static_cast<uint32_t>(joint));
        skin.joint_names.push_back(model.nodes[static_cast<std::size_t>(joint)].name);
      }
      if (source.inverseBindMatrices >= 0) {
        auto values = read_accessor(model, source.inverseBindMatrices, 16, "inverse bind matrix");
        if (!values) return values.error();
        const auto& flat = values.value();
        // Sixteen floats per joint are needed, so 20 joints take 320. Extra matrices are allowed
        // and ignored.
        if (flat.size() < source.joints.size() * 16)
          return fault("skin {} has too few inverse bind matrices", s);
        for (std::size_t j = 0; j < source.joints.size(); ++j) {
          glm::mat4 matrix;
          std::memcpy(glm::value_ptr(matrix), flat.data() + j * 16, sizeof(float) * 16);
          skin.inverse_bind_matrices.push_back(matrix);
        }
      } else {
        // glTF defines missing matrices as identities; writing them out gives each joint an entry,
        // so users of the skin need no special case.
        skin.inverse_bind_matrices.assign(source.joints.size(), glm::mat4(1.0f));
      }
      // A copy is kept for the scene skins, because the Skin itself is about to be moved into the
      // output.
      skin_matrices.push_back(skin.inverse_bind_matrices);
      const Handle<Skin> handle{id(fmt::format("Skin{}", s))};
      document.skins.push_back(handle);
      out.assets.push_back(loaded_asset(handle.id, std::move(skin)));
    }
    // A skinned mesh must not point past its skin's joints.
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      const tg::Node& node = model.nodes[n];
      if (node.skin < 0 || node.mesh < 0) continue;
      const std::size_t joint_count = model.skins[static_cast<std::size_t>(node.skin)].joints.size();
      for (const auto& primitive : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
        const auto found = primitive.attributes.find("JOINTS_0");
        if (found == primitive.attributes.end()) continue;
        float largest = -1.0f;
        if (const auto noted = largest_joint.find(found->second); noted != largest_joint.end()) {
          largest = noted->second;
        } else {
          // A primitive that was not converted (not a triangle list) is still held to its skin.
          auto values = read_accessor(model, found->second, 4, "JOINTS_0", true);
          if (!values) return values.error();
          for (const float j : values.value())
            largest = std::max(largest, j);
        }
        // Joints count from 0, so with 4 joints an index of 3 passes and 4 is a fault. Counts up
        // to 65536 are exact as floats, which makes the comparison reliable.
        if (largest >= static_cast<float>(joint_count)) return fault("node {}: joint index past its skin", n);
      }
    }
    return std::nullopt;
  }

  std::optional<Fault> convert_animations() {
    animated.assign(model.nodes.size(), false);
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
      const tg::Animation& source = model.animations[a];
      AnimationClip clip;
      clip.name = source.name;
      // Where each animated node's target sits in `clip.targets`, so that the translation,
      // rotation and scale channels of one node end up as curves of a single target.
      std::map<std::size_t, std::size_t> target_of_node;
      for (std::size_t c = 0; c < source.channels.size(); ++c) {
        const tg::AnimationChannel& channel = source.channels[c];
        if (channel.target_node < 0 || static_cast<std::size_t>(channel.target_node) >= model.nodes.size()) {
          return fault("animation {} channel {} targets a missing node", a, c);
        }
        if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= source.samplers.size()) {
          return fault("animation {} channel {} names a missing sampler", a, c);
        }
        AnimationCurve curve;
        std::size_t components = 3;
        if (channel.target_path == "translation") {
          curve.property = AnimatedProperty::Translation;
        } else if (channel.target_path == "rotation") {
          curve.property = AnimatedProperty::Rotation;
          components = 4;
        } else if (channel.target_path == "scale") {
          curve.property = AnimatedProperty::Scale;
        } else if (channel.target_path == "weights") {
          skipped.insert("morph target weight channels");
          // Morph target weights are left out with a note, and the other channels of the same
          // animation are still converted.
          continue;
        } else {
          return fault("animation {} channel {} has the unknown path \"{}\"", a, c, channel.target_path);
        }
        const tg::AnimationSampler& sampler = source.samplers[static_cast<std::size_t>(channel.sampler)];
        std::size_t per_key = 1;
        if (sampler.interpolation == "LINEAR") {
          curve.interpolation = Interpolation::Linear;
        } else if (sampler.interpolation == "STEP") {
          curve.interpolation = Interpolation::Step;
        } else if (sampler.interpolation == "CUBICSPLINE") {
          curve.interpolation = Interpolation::CubicSpline;
          // A cubic spline stores an incoming tangent, the value and an outgoing tangent for each
          // key, so its output is three times as long.
          per_key = 3;
        } else {
          return fault("animation {} sampler {} has the unknown interpolation \"{}\"", a, channel.sampler,
                       sampler.interpolation);
        }
        auto times = read_accessor(model, sampler.input, 1, "animation input");
        if (!times) return times.error();
        curve.times = std::move(times.value());
        if (curve.times.empty()) return fault("animation {} sampler {} has no keys", a, channel.sampler);
        for (std::size_t k = 0; k < curve.times.size(); ++k) {
          // Times must start at zero or later and rise strictly, so equal neighbours are refused
          // too; a zero-length span between two keys cannot occur in a converted curve.
          if (curve.times[k] < 0.0f || (k > 0 && !(curve.times[k] > curve.times[k - 1]))) {
            return fault("animation {} sampler {}: key times must rise", a, channel.sampler);
          }
        }
        auto values = read_accessor(model, sampler.output, components, "animation output");
        if (!values) return values.error();
        const auto& flat = values.value();
        // Two cubic spline keys of a rotation need 2 * 3 * 4 = 24 floats. An exact match is asked
        // for, because the copy below trusts this layout.
        if (flat.size() != curve.times.size() * per_key * components) {
          return fault("animation {} sampler {}: output count does not match its keys", a, channel.sampler);
        }
        // All properties share a four-component value. Translation and scale fill three
        // components, and the fourth stays 0.
        curve.values.resize(flat.size() / components, glm::vec4(0.0f));
        for (std::size_t i = 0; i < curve.values.size(); ++i) {
          for (std::size_t k = 0; k < components; ++k) {
            curve.values[i][static_cast<glm::length_t>(k)] = flat[i * components + k];
          }
        }
        // A clip lasts until the latest key of its curves: with curves ending at 1.5 and 2.0 the
        // duration is 2.0.
        clip.duration = std::max(clip.duration, curve.times.back());
        const auto node = static_cast<std::size_t>(channel.target_node);
        animated[node] = true;
        // try_emplace leaves an existing entry alone, so `slot` gives the node's position in
        // `clip.targets` whether or not the target was just created.
        auto [slot, inserted] = target_of_node.try_emplace(node, clip.targets.size());
        if (inserted) clip.targets.push_back({target_ids[node], target_paths[node], {}});
        clip.targets[slot->second].curves.push_back(std::move(curve));
      }
      const Handle<AnimationClip> handle{id(fmt::format("Animation{}", a))};
      document.animations.push_back(handle);
      // If several animations share a name, the name keeps leading to the first. Unnamed ones are
      // reachable through `document.animations` alone.
      if (!clip.name.empty()) document.named_animations.try_emplace(clip.name, handle);
      out.assets.push_back(loaded_asset(handle.id, std::move(clip)));
    }
    return std::nullopt;
  }

  // Creates the shared default material at first need, so a file whose primitives all have
  // materials does not gain an extra asset. Later calls return the same handle.
  Handle<StandardMaterial> fallback_material() {
    if (default_material.is_null()) {
      default_material = Handle<StandardMaterial>{id("DefaultMaterial")};
      out.assets.push_back(loaded_asset(default_material.id, StandardMaterial{}));
    }
    return default_material;
  }

  // Copies each scene's node trees into a Scene with its own numbering. It runs last because it
  // draws on the parents, primitives, materials, skins and animated flags of the earlier steps.
  std::optional<Fault> convert_scenes() {
    std::vector<std::vector<int>> scene_roots;
    for (const auto& scene : model.scenes)
      scene_roots.push_back(scene.nodes);
    if (scene_roots.empty() && !model.nodes.empty()) {
      // A file without scenes still shows its node trees.
      scene_roots.emplace_back();
      for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        if (parents[n] == -1) scene_roots.back().push_back(static_cast<int>(n));
      }
    }
    for (std::size_t s = 0; s < scene_roots.size(); ++s) {
      Scene scene;
      // Maps a node's number in the file to its number in this scene, which is its position in
      // `order`. Children and joints are translated through it.
      std::map<std::size_t, uint32_t> local;
      std::vector<std::size_t> order;
      for (const int root : scene_roots[s]) {
        if (root < 0 || static_cast<std::size_t>(root) >= model.nodes.size() ||
            parents[static_cast<std::size_t>(root)] != -1) {
          return fault("scene {} names a missing or non-root node", s);
        }
        // Accepted roots have no parent, so a root cannot be met as another node's child; finding
        // it here means the scene lists it twice.
        if (local.contains(static_cast<std::size_t>(root))) return fault("scene {} names a node twice", s);
        // Depth first, keeping the file's child order.
        std::vector<std::size_t> stack{static_cast<std::size_t>(root)};
        scene.roots.push_back(static_cast<uint32_t>(local.size()));
        while (!stack.empty()) {
          const std::size_t n = stack.back();
          stack.pop_back();
          local.emplace(n, static_cast<uint32_t>(order.size()));
          order.push_back(n);
          const auto& children = model.nodes[n].children;
          // The stack gives back the last node pushed, so the children go on in reverse. If node 0
          // has children 1 and 2, and 1 has child 3, the order is 0, 1, 3, 2.
          for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(static_cast<std::size_t>(*it));
        }
        scene.roots.back() = local.at(static_cast<std::size_t>(root));
      }
      // Maps a skin of the file to its place in `scene.skins`, so nodes with the same skin share
      // one instance.
      std::map<int, uint32_t> scene_skin;
      // Works in a second pass, since a node may refer to children or joints whose scene numbers
      // come after its own; by now they are all assigned.
      for (const std::size_t n : order) {
        const tg::Node& source = model.nodes[n];
        SceneNode node;
        node.name = source.name;
        auto transform = node_transform(n);
        if (!transform) return transform.error();
        node.transform = transform.value();
        for (const int child : source.children)
          node.children.push_back(local.at(static_cast<std::size_t>(child)));
        node.animated = animated[n];
        if (source.mesh >= 0) {
          for (const auto& [prim, aabb] : primitives[static_cast<std::size_t>(source.mesh)]) {
            node.primitives.push_back(
                {prim.mesh, prim.material ? document.materials[*prim.material] : fallback_material(), aabb});
          }
        }
        if (source.skin >= 0) {
          auto [slot, inserted] =
              scene_skin.try_emplace(source.skin, static_cast<uint32_t>(scene.skins.size()));
          if (inserted) {
            const tg::Skin& skin = model.skins[static_cast<std::size_t>(source.skin)];
            SceneSkin instance;
            instance.skin = document.skins[static_cast<std::size_t>(source.skin)];
            instance.inverse_bind_matrices = skin_matrices[static_cast<std::size_t>(source.skin)];
            for (const int joint : skin.joints) {
              const auto found = local.find(static_cast<std::size_t>(joint));
              // A skin can be posed only if its joints are in the same scene, so a joint outside
              // the trees listed for this scene is a fault.
              if (found == local.end()) return fault("skin {} has a joint outside scene {}", source.skin, s);
              instance.joints.push_back(found->second);
            }
            scene.skins.push_back(std::move(instance));
          }
          node.skin = slot->second;
        }
        scene.nodes.push_back(std::move(node));
      }
      const Handle<Scene> handle{id(fmt::format("Scene{}", s))};
      document.scenes.push_back(handle);
      // Scenes wait here and are added to the output by load_gltf_file, after the assets their
      // handles refer to.
      scenes_pending.push_back({handle, std::move(scene)});
    }
    return std::nullopt;
  }

  // Inverse bind matrices come from the skin assets, filled once they are known.
  std::vector<std::pair<Handle<Scene>, Scene>> scenes_pending{};

  // Lists the file's nodes in the document under their original numbers, unlike the scene nodes.
  // It may be called only after run() has succeeded, because it takes the value of node_transform
  // without looking for a fault.
  void document_nodes() {
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      const tg::Node& source = model.nodes[n];
      GltfNode node;
      node.name = source.name;
      node.transform = node_transform(n).value();
      for (const int child : source.children)
        node.children.push_back(static_cast<uint32_t>(child));
      if (source.mesh >= 0) node.mesh = static_cast<uint32_t>(source.mesh);
      if (source.skin >= 0) node.skin = static_cast<uint32_t>(source.skin);
      document.nodes.push_back(std::move(node));
    }
  }

  // Goes through the steps in the order their tables depend on: nodes before animations and
  // scenes, textures before materials, meshes before skins, and scenes at the end. The first fault
  // ends the run, with whatever was appended so far still in `out`.
  std::optional<Fault> run() {
    for (auto step : {&Converter::check_extensions, &Converter::check_nodes, &Converter::convert_textures,
                      &Converter::convert_materials, &Converter::convert_meshes, &Converter::convert_skins,
                      &Converter::convert_animations, &Converter::convert_scenes}) {
      if (auto f = (this->*step)()) return f;
    }
    // convert_scenes looks only at nodes that a scene reaches. This pass also covers the others,
    // which document_nodes will ask about.
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      const auto transform = node_transform(n);
      if (!transform) return transform.error();
    }
    return std::nullopt;
  }
};

}  // namespace

// Runs the checks on the raw text before the parser sees it, then parses and converts. Failure is
// reported through the `error` of the result, and `context.bytes` is emptied once parsing has
// succeeded, so the caller cannot use the file's bytes afterwards.
LoadOutput load_gltf_file(LoadContext& context) {
  LoadOutput out;
  std::string error;
  const std::vector<uint8_t>& bytes = context.bytes;

  ImageBytes images;
  tg::TinyGLTF reader;
  reader.SetFsCallbacks(
      tg::FsCallbacks{&confined_exists, &keep_path, &confined_read, &refuse_write, &context});
  reader.SetImageLoader(&keep_image_bytes, &images);

  // Buffers and images are named relative to the glTF file, so the reader needs its folder:
  // "models/fox.gltf" gives "models", and a file at the root gives an empty string.
  const std::size_t slash = context.file.rfind('/');
  const std::string base_dir = slash == std::string::npos ? std::string() : context.file.substr(0, slash);
  tg::Model model;
  std::string warnings;
  // The format is recognised by its first four bytes and not by the file's extension.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const std::string_view json_text = json_part(bytes, binary);
  // Depth comes first because gltf_json_check has to work on the same JSON; a deeply nested text
  // must not reach it or the reader.
  if (!json_depth_within(json_text, MAX_JSON_DEPTH)) {
    out.error = "JSON nested too deeply";
    return out;
  }
  if (Result<> checked = gltf_json_check(json_text); !checked) {
    out.error = checked.take_error();
    return out;
  }
  const bool read = binary ? reader.LoadBinaryFromMemory(&model, &error, &warnings, bytes.data(),
                                                         static_cast<unsigned int>(bytes.size()), base_dir)
                           : reader.LoadASCIIFromString(&model, &error, &warnings,
                                                        reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<unsigned int>(bytes.size()), base_dir);
  if (!read) {
    // The reader's messages may span several lines. Trailing breaks are dropped and inner ones
    // become spaces, so the error is a single line; if nothing was said, a general message takes
    // its place.
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
      error.pop_back();
    std::replace(error.begin(), error.end(), '\n', ' ');
    out.error = error.empty() ? std::string("not a glTF file") : error;
    return out;
  }

  // The reader holds its own copy of every buffer now; giving the file's bytes back before the meshes are
  // made lets the meshes reuse that memory instead of touching as much again.
  std::vector<uint8_t>().swap(context.bytes);
  Converter converter{model, context, images, out};
  if (auto f = converter.run()) {
    // A fresh output is returned, so assets and warnings gathered before the fault are dropped and
    // no half-converted file gets out.
    LoadOutput failed;
    failed.error = f->message;
    return failed;
  }
  converter.document_nodes();
  // The file's choice is used if it names a converted scene; otherwise scene 0 is, and a document
  // without scenes has no default. This also gives a default to the scene made up for a file that
  // lists none.
  converter.document.default_scene =
      model.defaultScene >= 0 &&
              static_cast<std::size_t>(model.defaultScene) < converter.document.scenes.size()
          ? std::optional<uint32_t>(static_cast<uint32_t>(model.defaultScene))
          : (converter.document.scenes.empty() ? std::nullopt : std::optional<uint32_t>(0));

  for (auto& [handle, scene] : converter.scenes_pending)
    out.assets.push_back(loaded_asset(handle.id, std::move(scene)));
  if (!converter.skipped.empty()) {
    std::string list;
    for (const auto& item : converter.skipped)
      list += (list.empty() ? "" : ", ") + item;
    out.warnings.push_back("skipped what is not supported: " + list);
  }
  // The document takes the empty label, while its parts have labels such as "Mesh0/Primitive0". It
  // is moved out here, so it goes last, after the code above has finished reading the converter.
  out.assets.push_back(loaded_asset(context.id_for_label(""), std::move(converter.document)));
  return out;
}

}  // namespace engine
