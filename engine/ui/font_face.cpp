/*
 * Reads a font into memory once and opens those same bytes twice, in HarfBuzz to turn text into
 * positioned glyph indices and in FreeType to turn an index into pixels. The indices that `shape`
 * yields are the ones `rasterize` takes. Shaping reuses one buffer and a cache of runs, and
 * rasterising reuses the face's current size and glyph slot, so calls on one `FontFace` must not
 * overlap. A caller trims the cache at intervals, which also ends the life of references `shape`
 * returned for the dropped runs.
 */
#include "engine/ui/font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

struct RunKey {
  std::string text;
  float size = 0.0f;
};
struct RunKeyView {
  std::string_view text;
  float size = 0.0f;
};

// Together with the transparent `RunKeyEqual` this lets `find` take a view, so a cache hit
// allocates no string. Both key forms must hash alike, which is why the owning one is hashed
// through its view.
struct RunKeyHash {
  using is_transparent = void;
  std::size_t operator()(RunKeyView key) const noexcept {
    uint32_t bits = 0;
    // Hashes the size by its bits; the sizes stored are all positive, so equal ones have equal
    // bits.
    std::memcpy(&bits, &key.size, sizeof bits);
    return std::hash<std::string_view>{}(key.text) ^ (std::size_t{bits} * 0x9E3779B97F4A7C15ull);
  }
  std::size_t operator()(const RunKey& key) const noexcept { return (*this)(RunKeyView{key.text, key.size}); }
};
struct RunKeyEqual {
  using is_transparent = void;
  static RunKeyView view(const RunKey& key) { return {key.text, key.size}; }
  static RunKeyView view(RunKeyView key) { return key; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return view(a).text == view(b).text && view(a).size == view(b).size;
  }
};

struct CachedRun {
  std::vector<ShapedGlyph> glyphs;
  // True from the start, so a new run outlives the next trim even if nobody asks for it again.
  bool used = true;
};

// 26.6 fixed point, as both libraries count sub-pixels.
constexpr float FIXED_ONE = 64.0f;

// Sizes outside this range (zero, negative, not a number, or beyond any screen) shape to nothing, so
// that a stray value cannot overflow the fixed-point scale or ask FreeType for a giant bitmap.
constexpr float LARGEST_PIXEL_SIZE = 1024.0f;
bool usable(float pixel_size) {
  return pixel_size > 0.0f && pixel_size <= LARGEST_PIXEL_SIZE;
}

}  // namespace

// Both libraries read from `bytes` without copying it, so it must stay unchanged while they are
// open. Moving a `FontFace` moves only the pointer to this, and those addresses hold.
struct FontFace::Impl {
  std::vector<unsigned char> bytes;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hb_face = nullptr;
  hb_font_t* hb_font = nullptr;
  hb_buffer_t* buffer = nullptr;
  // No usable size equals -1, so the first `rasterize` sets the face's size.
  float raster_size = -1.0f;
  std::unordered_map<RunKey, CachedRun, RunKeyHash, RunKeyEqual> runs;

  // Users go before what they use, and the null checks let a half-opened font be released when
  // `open` returns early.
  ~Impl() {
    if (buffer) hb_buffer_destroy(buffer);
    if (hb_font) hb_font_destroy(hb_font);
    if (hb_face) hb_face_destroy(hb_face);
    if (blob) hb_blob_destroy(blob);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::FontFace(FontFace&&) noexcept = default;
FontFace& FontFace::operator=(FontFace&&) noexcept = default;
FontFace::~FontFace() = default;

std::optional<FontFace> FontFace::open(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (impl->bytes.empty()) return std::nullopt;
  if (FT_Init_FreeType(&impl->library) != 0) return std::nullopt;
  if (FT_New_Memory_Face(impl->library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0,
                         &impl->face) != 0) {
    return std::nullopt;
  }
  impl->blob =
      hb_blob_create(reinterpret_cast<const char*>(impl->bytes.data()),
                     static_cast<unsigned>(impl->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  // Index 0 here and in FreeType picks the same face of a collection, so glyph indices agree.
  impl->hb_face = hb_face_create(impl->blob, 0);
  impl->hb_font = hb_font_create(impl->hb_face);
  impl->buffer = hb_buffer_create();
  // HarfBuzz hands back an inert buffer rather than null when allocation fails, so a null check
  // would miss it.
  if (!hb_buffer_allocation_successful(impl->buffer)) return std::nullopt;
  return FontFace(std::move(impl));
}

FontMetrics FontFace::metrics(float pixel_size) const {
  if (!usable(pixel_size)) return {};
  const FT_Face face = impl_->face;
  // Pixels per design unit: at 20 pixels with 1000 units to the em it is 0.02, so an ascender of
  // 800 gives 16.
  const float per_unit = pixel_size / static_cast<float>(face->units_per_EM);
  FontMetrics out;
  out.ascender = static_cast<float>(face->ascender) * per_unit;
  // FreeType counts a descender below the baseline as negative.
  out.descender = static_cast<float>(-face->descender) * per_unit;
  out.line_height = static_cast<float>(face->height) * per_unit;
  return out;
}

const std::vector<ShapedGlyph>& FontFace::shape(std::string_view text, float pixel_size) {
  if (const auto found = impl_->runs.find(RunKeyView{text, pixel_size}); found != impl_->runs.end()) {
    found->second.used = true;
    return found->second.glyphs;
  }
  if (!usable(pixel_size)) {
    static const std::vector<ShapedGlyph> nothing;
    return nothing;
  }
  hb_buffer_t* buffer = impl_->buffer;
  // A reset also clears direction, script and language, so they are set again for each run.
  hb_buffer_reset(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
  hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
  // A size of 16 gives a scale of 1024; an advance of 640 then comes back as 10 pixels.
  const int scale = static_cast<int>(std::lround(pixel_size * FIXED_ONE));
  hb_font_set_scale(impl_->hb_font, scale, scale);
  hb_shape(impl_->hb_font, buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  CachedRun run;
  run.glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // HarfBuzz's y points up, hence the negated offset.
    run.glyphs.push_back({infos[i].codepoint,
                          infos[i].cluster,
                          static_cast<float>(positions[i].x_advance) / FIXED_ONE,
                          {static_cast<float>(positions[i].x_offset) / FIXED_ONE,
                           -static_cast<float>(positions[i].y_offset) / FIXED_ONE}});
  }
  // The key copies the text, since the caller's view may not outlive the call. Map entries stay
  // put when others are added, so the returned reference holds until its run is trimmed.
  auto [where, inserted] = impl_->runs.emplace(RunKey{std::string(text), pixel_size}, std::move(run));
  return where->second.glyphs;
}

std::optional<GlyphBitmap> FontFace::rasterize(uint32_t glyph, float pixel_size) {
  if (!usable(pixel_size)) return std::nullopt;
  const FT_Face face = impl_->face;
  if (impl_->raster_size != pixel_size) {
    // At 72 dpi a point is a pixel, and the zero width means the same as the height.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixel_size * FIXED_ONE)), 72, 72) !=
        0) {
      return std::nullopt;
    }
    // Noted only after success, so a size that failed is tried again.
    impl_->raster_size = pixel_size;
  }
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return std::nullopt;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  GlyphBitmap out;
  out.width = bitmap.width;
  out.height = bitmap.rows;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(std::size_t{out.width} * out.height);
  for (uint32_t row = 0; row < out.height; ++row) {
    // Rows in FreeType's bitmap lie `pitch` bytes apart, which may exceed the width: with width 10
    // and pitch 12, row 2 is read at byte 24 and written at 20.
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::memcpy(out.coverage.data() + std::size_t{row} * out.width, source, out.width);
  }
  return out;
}

void FontFace::trim_cache() {
  // Erasing must come before the marks are cleared, or every run would go. A run last asked for
  // before one trim survives it and goes at the next.
  std::erase_if(impl_->runs, [](const auto& entry) { return !entry.second.used; });
  for (auto& [key, run] : impl_->runs)
    run.used = false;
}

std::size_t FontFace::cached_runs() const {
  return impl_->runs.size();
}

}  // namespace engine
