// tovrane-assetgen OUT_DIR [--font FILE] [--shaders DIR]: writes the placeholder asset folder into OUT_DIR.

#include <cstdio>
#include <string_view>

#include "tools/assetgen/assetgen.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tovrane-assetgen OUT_DIR [--font FILE] [--shaders DIR]\n");
    return 2;
  }
  // Options are parsed before Output is built, so an unknown flag exits with 2 before anything is
  // written.
  assetgen::Sources sources;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--font") {
      sources.font = argv[i + 1];
    } else if (flag == "--shaders") {
      // A path that is not a directory is passed over without an error, leaving sources.shaders at
      // its default.
      if (std::filesystem::is_directory(argv[i + 1])) sources.shaders = argv[i + 1];
    } else {
      std::fprintf(stderr, "tovrane-assetgen: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  assetgen::Output out(argv[1]);
  if (!assetgen::generate_all(out, sources)) {
    std::fprintf(stderr, "tovrane-assetgen: some files could not be written under %s\n", argv[1]);
    return 1;
  }
  // The count is of distinct relative paths: a file written twice counts once, and manifest.txt is
  // not included.
  std::printf("tovrane-assetgen: %zu files in %s\n", out.written().size(), argv[1]);
  return 0;
}
