/*
 * Runs the asset server against files in a temporary directory and checks what arrives in the
 * stores and in the warning log. A test writes its files, sets up the app, asks for handles, lets
 * the app settle and only then looks at the results, because load returns a handle before the
 * content is there. Failures are reported through the load state and a log line, not by load
 * itself. Path parsing, store events and raw image checks need no loaded files and are tested
 * directly.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "engine/font/font.hpp"
#include "engine/image/image.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/scene.hpp"
#include "gltf_fixture.hpp"

namespace {

using namespace engine;

// All channels but red are 255, so the first byte of the decoded pixels tells which file an image
// came from.
std::vector<uint8_t> png(int width, int height, uint8_t red) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    pixels[i] = red;
  std::vector<uint8_t> out;
  // The callback is a plain function pointer and cannot capture, so the output vector travels
  // through the context pointer. It appends, so the result does not depend on how many pieces the
  // data comes in. The last argument is the row stride in bytes, four per pixel.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

// A path needs a file part made of non-empty segments joined by forward slashes, none of them "."
// or "..". So "models/" fails for its empty last segment and "#Scene0" because nothing stands
// before the label.
TEST(AssetsPath, OnlyPlainRelativePathsAreAccepted) {
  struct Row {
    const char* path;
    bool accepted;
  } rows[] = {
      {"models/tree.glb", true},
      {"models/hero.glb#Scene0", true},
      {"a.png", true},
      {"", false},
      {"/etc/passwd", false},
      {"../secret.png", false},
      {"models/../x.png", false},
      {"models/..", false},
      {"./a.png", false},
      {"models//a.png", false},
      {"models/", false},
      {"C:/x.png", false},
      {"models\\a.png", false},
      {"#Scene0", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(parse_asset_path(row.path).has_value(), row.accepted) << row.path;
  const auto labelled = parse_asset_path("models/hero.glb#Mesh0/Primitive1");
  // Stops the test here on failure, since the next lines read through the optional. The label is
  // all that follows the '#', slashes included.
  ASSERT_TRUE(labelled);
  EXPECT_EQ(labelled->file, "models/hero.glb");
  EXPECT_EQ(labelled->label, "Mesh0/Primitive1");
}

TEST(AssetsServer, RefusedPathsFailWithALogLineAndReadNothing) {
  fixture::TempAssetDir dir;
  dir.write("inside.png", png(2, 2, 9));
  fixture::WarningLog log;
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  // This path and the two below point at a file that does exist, so their failure comes from the
  // form of the request and not from a missing file.
  const std::string absolute = (dir.path() / "inside.png").string();
  const auto by_absolute = server.load<Image>(absolute);
  const auto by_parent = server.load<Image>("sub/../inside.png");
  // The path itself is well formed, as a label is allowed in general; it is refused because it is
  // asked of a plain image.
  const auto label_on_image = server.load<Image>("inside.png#Texture0");
  fixture::settle(app);
  // A refused request still yields a handle, and the server and the store must agree that it
  // failed, so callers can ask either.
  for (const auto handle : {by_absolute, by_parent, label_on_image}) {
    EXPECT_EQ(server.load_state(handle), LoadState::Failed);
    EXPECT_EQ(app.world().resource<AssetStore<Image>>()->state(handle), LoadState::Failed);
  }
  EXPECT_EQ(log.count_containing("refused"), 3u);
  EXPECT_EQ(log.count_containing("sub/../inside.png"), 1u);
}

TEST(AssetsServer, AMissingFileNeverLoadsAndIsLoggedOnce) {
  fixture::TempAssetDir dir;
  fixture::WarningLog log;
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  const auto first = server.load<Image>("textures/absent.png");
  fixture::settle(app);
  // Asked again after the failure, the path gives the same handle and stays failed. The further
  // settling would show a second log line if the file were tried and reported anew.
  const auto second = server.load<Image>("textures/absent.png");
  fixture::settle(app, 5);
  EXPECT_EQ(first, second);
  EXPECT_EQ(server.load_state(first), LoadState::Failed);
  EXPECT_EQ(app.world().resource<AssetStore<Image>>()->get(first), nullptr);
  // Must hold before the first line is read below; an empty log would be indexed out of range.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("textures/absent.png"), std::string::npos);
}

TEST(AssetsServer, BrokenImageFailsCleanly) {
  fixture::TempAssetDir dir;
  auto truncated = png(64, 64, 1);
  // A third of the file still holds the PNG signature, so it is recognised as a picture and fails
  // only when its data ends too early. The text and the empty file fail without a signature.
  truncated.resize(truncated.size() / 3);
  dir.write("truncated.png", truncated);
  dir.write("text.png", std::string("this is not a picture"));
  dir.write("empty.png", std::string());
  fixture::WarningLog log;
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  const std::vector<Handle<Image>> handles = {
      server.load<Image>("truncated.png"), server.load<Image>("text.png"), server.load<Image>("empty.png")};
  fixture::settle(app);
  for (const auto handle : handles)
    EXPECT_EQ(server.load_state(handle), LoadState::Failed);
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST(AssetsServer, SamplerSettingsReachTheImageAndSplitHandles) {
  fixture::TempAssetDir dir;
  dir.write("textures/wood.png", png(4, 2, 200));
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  const auto plain = server.load<Image>("textures/wood.png");
  // Settings are part of what identifies a load: the same file with other settings gets its own
  // handle, while equal settings, as in the next line, share one.
  const auto tiled = server.load<Image>("textures/wood.png", ImageLoadSettings{repeat_sampler(), true});
  const auto tiled_again = server.load<Image>("textures/wood.png", ImageLoadSettings{repeat_sampler(), true});
  const auto linear = server.load<Image>("textures/wood.png", ImageLoadSettings{std::nullopt, false});
  // No update has run since the load, so the image cannot have arrived yet, however fast the
  // workers are.
  EXPECT_EQ(server.load_state(plain), LoadState::Loading);
  fixture::settle(app);

  EXPECT_NE(plain, tiled);
  EXPECT_EQ(tiled, tiled_again);
  const auto& images = *app.world().resource<AssetStore<Image>>();
  ASSERT_NE(images.get(plain), nullptr);
  ASSERT_NE(images.get(tiled), nullptr);
  EXPECT_FALSE(images.get(plain)->sampler.has_value());
  const ImageSampler& sampler = *images.get(tiled)->sampler;
  EXPECT_EQ(sampler.address_u, AddressMode::Repeat);
  EXPECT_EQ(sampler.address_v, AddressMode::Repeat);
  EXPECT_EQ(sampler.address_w, AddressMode::ClampToEdge);
  EXPECT_EQ(sampler.mag_filter, FilterMode::Nearest);
  EXPECT_EQ(sampler.min_filter, FilterMode::Nearest);
  EXPECT_EQ(sampler.mipmap_filter, FilterMode::Nearest);
  EXPECT_EQ(sampler.lod_max_clamp, 32.0f);
  EXPECT_EQ(sampler.anisotropy_clamp, 1);
  // The second setting picks the format: false gives the linear one, true and the default give
  // sRGB. The bytes are kept as decoded, so red is still 200 below.
  EXPECT_EQ(images.get(linear)->format, ImageFormat::Rgba8Linear);
  EXPECT_EQ(images.get(plain)->format, ImageFormat::Rgba8Srgb);
  EXPECT_EQ(images.get(plain)->width, 4u);
  EXPECT_EQ(images.get(plain)->height, 2u);
  // 4 * 2 pixels of four bytes each make 32.
  EXPECT_EQ(images.get(plain)->pixels.size(), 32u);
  EXPECT_EQ(images.get(plain)->pixels[0], 200);
  // The reserved default image is there from the start and is no loaded file.
  ASSERT_NE(images.get(default_image), nullptr);
  EXPECT_EQ(images.get(default_image)->pixels, (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(AssetsServer, ManyLoadsOnTheWorkersAllArriveOncePerPath) {
  fixture::TempAssetDir dir;
  for (int i = 0; i < 40; ++i)
    dir.write("icons/" + std::to_string(i) + ".png", png(3, 3, static_cast<uint8_t>(i)));
  for (int i = 0; i < 10; ++i)
    dir.write("models/m" + std::to_string(i) + ".glb", fixture::skinned_column(true).glb());
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  std::vector<Handle<Image>> icons;
  std::vector<Handle<Scene>> scenes;
  // The second round asks for each path again before anything has settled, so it meets loads that
  // are still under way and must join them instead of starting new ones.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i)
      icons.push_back(server.load<Image>("icons/" + std::to_string(i) + ".png"));
    for (int i = 0; i < 10; ++i)
      scenes.push_back(server.load<Scene>("models/m" + std::to_string(i) + ".glb#Scene0"));
  }
  fixture::settle(app);
  for (int i = 0; i < 40; ++i) {
    // Entry i + 40 is the second round's request for icon i.
    EXPECT_EQ(icons[static_cast<std::size_t>(i)], icons[static_cast<std::size_t>(i + 40)]);
    const Image* image = app.world().resource<AssetStore<Image>>()->get(icons[static_cast<std::size_t>(i)]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], i);
  }
  for (const auto scene : scenes)
    EXPECT_NE(app.world().resource<AssetStore<Scene>>()->get(scene), nullptr);
  // Twenty scene requests name ten files, so each file was parsed once and its scene shared by
  // both requests.
  EXPECT_EQ(app.world().resource<AssetStore<Gltf>>()->size(), 10u);
  EXPECT_TRUE(server.idle());
}

TEST(AssetsStore, ChangesAreCountedAndSentAsEvents) {
  App app;
  fixture::TempAssetDir dir;
  fixture::add_assets(app, dir.path());
  app.update();
  auto& store = *app.world().resource_mut<AssetStore<Image>>();
  const auto handle = store.add(solid_image(1, 2, 3, 4));
  const uint64_t added_revision = store.revision(handle);
  store.get_mut(handle)->pixels[0] = 9;
  // A second mutable access without a write. Both accesses fall between the same two updates and
  // end up as a single Modified event.
  store.get_mut(handle);
  EXPECT_GT(store.revision(handle), added_revision);
  EXPECT_EQ(store.state(handle), LoadState::Loaded);

  // The cursor is taken after the changes but before the update. That the events still come after
  // it shows they are sent by the update and not at the moment of the change.
  uint64_t cursor = app.world().resource<Messages<AssetEvent<Image>>>()->end_id();
  app.update();
  using Kind = AssetEvent<Image>::Kind;
  std::vector<AssetEvent<Image>> events;
  for (const auto& event : app.world().resource<Messages<AssetEvent<Image>>>()->since(cursor))
    events.push_back(event);
  EXPECT_EQ(events, (std::vector<AssetEvent<Image>>{{Kind::Added, handle}, {Kind::Modified, handle}}));

  cursor = app.world().resource<Messages<AssetEvent<Image>>>()->end_id();
  app.world().resource_mut<AssetStore<Image>>()->remove(handle);
  app.update();
  const auto removed = app.world().resource<Messages<AssetEvent<Image>>>()->since(cursor);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].kind, Kind::Removed);
}

// The byte count must be width * height * layers * 4, so 2 x 2 with six layers needs 96 and 15
// bytes is one short of 16. A cube view needs six layers, hence the refusal of three. A width of
// zero is refused although its zero bytes would match.
TEST(AssetsImage, RawImagesCheckTheirSizeLayersAndCubeView) {
  struct Row {
    uint32_t width, height, layers;
    std::size_t bytes;
    bool cube, ok;
  } rows[] = {
      {2, 2, 1, 16, false, true}, {2, 2, 6, 96, true, true},   {2, 2, 6, 96, false, true},
      {2, 2, 3, 48, true, false}, {2, 2, 1, 15, false, false}, {0, 2, 1, 0, false, false},
  };
  for (const Row& row : rows) {
    const auto image = make_image(row.width, row.height, row.layers, ImageFormat::Rgba8Srgb,
                                  std::vector<uint8_t>(row.bytes, 7), row.cube);
    EXPECT_EQ(image.has_value(), row.ok) << row.width << "x" << row.height << "x" << row.layers;
    if (image) {
      EXPECT_EQ(image->array_layers, row.layers);
      EXPECT_EQ(image->cube_view, row.cube);
    }
  }
}

TEST(AssetsServer, FontsKeepTheirBytes) {
  fixture::TempAssetDir dir;
  // Five bytes are no usable font, so this loads only as long as the loader stores the bytes
  // without parsing them.
  dir.write("fonts/ui.ttf", std::vector<uint8_t>{0, 1, 0, 0, 42});
  App app;
  fixture::add_assets(app, dir.path());
  const auto font = app.world().resource_mut<AssetServer>()->load<Font>("fonts/ui.ttf");
  fixture::settle(app);
  ASSERT_NE(app.world().resource<AssetStore<Font>>()->get(font), nullptr);
  EXPECT_EQ(app.world().resource<AssetStore<Font>>()->get(font)->bytes,
            (std::vector<uint8_t>{0, 1, 0, 0, 42}));
}

// A loader of the test's own: how many bytes the file holds.
struct ByteCount {
  std::size_t bytes = 0;
};

// Cannot fail by itself, so a failed ByteCount load in the test below was turned down before this
// function ran.
LoadOutput count_bytes(LoadContext& context) {
  return single_asset(context, Result<ByteCount>(ByteCount{context.bytes.size()}));
}

TEST(AssetsServer, RegisteredLoadersAreChosenByTypeAndExtensionAndRefuseFilesOverTheirLimit) {
  fixture::TempAssetDir dir;
  dir.write("five.count", std::string("12345"));
  dir.write("eleven.count", std::string("12345678901"));
  dir.write("five.other", std::string("12345"));
  fixture::WarningLog log;
  App app;
  app.use_manual_clock(std::chrono::milliseconds(10));
  // Registered before the server exists: it is handed over when the server is made.
  register_asset_type<ByteCount>(app);
  // The loader serves one type and one extension, and takes files of up to 10 bytes: the file of
  // five passes, the one of eleven is one over.
  register_asset_loader(app, {"byte count", {type_id<ByteCount>}, {"count"}, 10, false, &count_bytes});
  app.add_plugin(AssetPlugin(dir.path()));
  auto& server = *app.world().resource_mut<AssetServer>();
  const auto five = server.load<ByteCount>("five.count");
  const auto eleven = server.load<ByteCount>("eleven.count");
  const auto other = server.load<ByteCount>("five.other");
  // The extension has a loader, but not for images. Type and extension must both match, so this
  // fails just as the unknown extension above does.
  const auto as_image = server.load<Image>("five.count");
  fixture::settle(app);
  const auto& counts = *app.world().resource<AssetStore<ByteCount>>();
  ASSERT_NE(counts.get(five), nullptr);
  EXPECT_EQ(counts.get(five)->bytes, 5u);
  // The handles have different types, so the loop goes over their untyped ids.
  for (const AssetId id : {eleven.id, other.id, as_image.id})
    EXPECT_EQ(server.load_state(id), LoadState::Failed);
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.count_containing("\"eleven.count\": file too large (11 bytes; the limit is 10)"), 1u);
  EXPECT_EQ(log.count_containing("no loader reads \"five.other\""), 1u);
  EXPECT_EQ(log.count_containing("no loader reads \"five.count\""), 1u);
}

}  // namespace
