#include "engine/font/font_assets.hpp"

#include "engine/assets/asset_plugin.hpp"
#include "engine/font/font.hpp"

namespace engine {

namespace {

// The largest fonts with whole scripts stay far below this.
constexpr uint64_t MAX_FONT_FILE_BYTES = uint64_t{64} << 20;

LoadOutput load_font_file(LoadContext& context) {
  return single_asset(context, Result<Font>(Font{context.file, std::move(context.bytes)}));
}

}  // namespace

void add_font_assets(App& app) {
  register_asset_type<Font>(app);
  register_asset_loader(
      app, {"font", {type_id<Font>}, {"ttf", "otf"}, MAX_FONT_FILE_BYTES, false, &load_font_file});
}

}  // namespace engine
