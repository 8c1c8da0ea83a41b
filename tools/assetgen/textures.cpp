// Tileable terrain and water textures, and the six sky-box faces.

#include <cmath>
#include <string>

#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/canvas.hpp"

namespace assetgen {

namespace {

// Paints the terrain tiles and the sky-box faces in memory and hands each one to Output as a PNG.
// For a tile, terrain() picks a recipe by name: mostly two colours mixed by noise, then blobs or
// lines drawn on top. For a sky face, every pixel is turned into a direction and coloured by
// sky(). The images share no state, so their order is free. Every wave and noise period used in a
// tile has to fit a whole number of times into TILE, or a seam shows.
constexpr int TILE = 64;

glm::vec4 rgb(float r, float g, float b) {
  return {r, g, b, 1.0f};
}

// Two octaves of noise that repeat exactly across the tile's edges.
float fractal(int x, int y, int seed) {
  // The third argument is the period in noise cells and must equal TILE divided by the cell size:
  // 8 cells of 8 pixels, then 16 cells of 4. The weights add up to 1, so the sum keeps the range
  // of tile_noise.
  return 0.65f * tile_noise(x / 8.0f, y / 8.0f, TILE / 8, seed) +
         0.35f * tile_noise(x / 4.0f, y / 4.0f, TILE / 4, seed + 1);
}

Canvas noisy(glm::vec4 dark, glm::vec4 light, int seed, float speckle) {
  Canvas canvas(TILE, TILE);
  for (int y = 0; y < TILE; ++y) {
    for (int x = 0; x < TILE; ++x) {
      // The per-pixel hash is centred on zero so that speckle adds grain without shifting the
      // average: a hash of 0.9 with speckle 0.3 adds 0.12. That can push t out of range, and the
      // clamp stops mix from running past the two colours.
      const float t = fractal(x, y, seed) + (hash_noise(x, y, seed + 7) - 0.5f) * speckle;
      canvas.set(x, y, glm::mix(dark, light, glm::clamp(t, 0.0f, 1.0f)));
    }
  }
  return canvas;
}

// Round blobs scattered by hash, drawn wrapped so that the tile still repeats.
void scatter(Canvas& canvas, int count, float radius, glm::vec4 colour, int seed) {
  for (int i = 0; i < count; ++i) {
    const glm::vec2 at(hash_noise(i, 0, seed) * TILE, hash_noise(i, 1, seed) * TILE);
    // A hash of 0.5 gives the nominal radius; 0 would give 0.6 of it and 1 would give 1.4.
    const float r = radius * (0.6f + 0.8f * hash_noise(i, 2, seed));
    // Each blob is drawn nine times, shifted by whole tiles. One centred at x = 63 is also drawn
    // at x = -1, which supplies the part that spills over onto the left edge.
    for (const float dx : {-1.0f, 0.0f, 1.0f}) {
      for (const float dy : {-1.0f, 0.0f, 1.0f})
        canvas.circle(at + glm::vec2(dx, dy) * float(TILE), r, colour);
    }
  }
}

Canvas terrain(const std::string& name) {
  if (name == "grass") {
    Canvas c = noisy(rgb(0.2f, 0.42f, 0.14f), rgb(0.36f, 0.6f, 0.22f), 11, 0.3f);
    scatter(c, 14, 1.0f, rgb(0.45f, 0.68f, 0.28f), 12);
    return c;
  }
  if (name == "path") {
    Canvas c = noisy(rgb(0.45f, 0.36f, 0.24f), rgb(0.6f, 0.5f, 0.35f), 21, 0.25f);
    scatter(c, 18, 1.6f, rgb(0.66f, 0.62f, 0.55f), 22);
    return c;
  }
  if (name == "desert") {
    Canvas c(TILE, TILE);
    for (int y = 0; y < TILE; ++y) {
      for (int x = 0; x < TILE; ++x) {
        // The sine repeats every 16 rows, four times down the tile, so top and bottom meet. The
        // noise bends the ripples by shifting y and wraps as well.
        const float ripple =
            0.5f + 0.5f * std::sin(6.2831853f * (y + 3.0f * tile_noise(x / 8.0f, y / 8.0f, 8, 31)) / 16.0f);
        c.set(x, y,
              glm::mix(rgb(0.78f, 0.62f, 0.36f), rgb(0.9f, 0.76f, 0.5f),
                       0.6f * ripple + 0.4f * fractal(x, y, 32)));
      }
    }
    return c;
  }
  if (name == "beach") return noisy(rgb(0.82f, 0.75f, 0.55f), rgb(0.95f, 0.9f, 0.72f), 41, 0.35f);
  if (name == "wood") {
    Canvas c(TILE, TILE);
    for (int y = 0; y < TILE; ++y) {
      const int plank = y / 16;
      for (int x = 0; x < TILE; ++x) {
        // Two whole waves cross the tile. The plank number goes into the noise seed, so each of
        // the four planks gets a grain of its own.
        const float grain =
            0.5f +
            0.5f * std::sin(6.2831853f * (x / 32.0f + 0.3f * tile_noise(x / 8.0f, y / 4.0f, 8, 50 + plank)));
        glm::vec4 colour = glm::mix(rgb(0.42f, 0.27f, 0.14f), rgb(0.58f, 0.4f, 0.22f),
                                    grain * 0.7f + 0.3f * hash_noise(plank, 0, 51));
        // Dark seams run along the top row of each plank. The end joints are staggered by 24
        // pixels per plank and fall at x = 0, 40, 16 and 56.
        if (y % 16 == 0 || (x + plank * 24) % TILE == 0) colour = rgb(0.22f, 0.14f, 0.08f);
        c.set(x, y, colour);
      }
    }
    return c;
  }
  if (name == "deadgrass") {
    Canvas c = noisy(rgb(0.48f, 0.42f, 0.22f), rgb(0.66f, 0.58f, 0.32f), 61, 0.35f);
    scatter(c, 10, 1.0f, rgb(0.4f, 0.33f, 0.18f), 62);
    return c;
  }
  if (name == "darkmoss") {
    Canvas c = noisy(rgb(0.1f, 0.2f, 0.1f), rgb(0.2f, 0.33f, 0.16f), 71, 0.3f);
    scatter(c, 12, 2.0f, rgb(0.08f, 0.14f, 0.08f), 72);
    return c;
  }
  if (name == "crag") {
    Canvas c = noisy(rgb(0.36f, 0.35f, 0.34f), rgb(0.6f, 0.58f, 0.55f), 81, 0.4f);
    scatter(c, 8, 3.0f, glm::vec4(0.3f, 0.29f, 0.28f, 0.7f), 82);
    return c;
  }
  if (name == "ash") {
    Canvas c = noisy(rgb(0.16f, 0.15f, 0.15f), rgb(0.32f, 0.3f, 0.29f), 91, 0.3f);
    scatter(c, 6, 1.0f, rgb(0.7f, 0.3f, 0.1f), 92);
    return c;
  }
  if (name == "snow") return noisy(rgb(0.82f, 0.86f, 0.92f), rgb(0.98f, 0.99f, 1.0f), 101, 0.2f);
  if (name == "crypt") {
    Canvas c = noisy(rgb(0.25f, 0.24f, 0.27f), rgb(0.38f, 0.36f, 0.4f), 111, 0.25f);
    for (int i = 0; i < TILE; ++i) {
      for (const int line : {0, 32}) {
        c.set(i, line, rgb(0.12f, 0.12f, 0.14f));
        // The upright joints sit at x = 0 and 32 in the upper half and at 16 and 48 in the lower
        // half, which offsets the second course of blocks by half a block.
        c.set(line + ((i / 32) % 2) * 16, i, rgb(0.12f, 0.12f, 0.14f));
      }
    }
    return c;
  }
  if (name == "water") {
    Canvas c(TILE, TILE);
    for (int y = 0; y < TILE; ++y) {
      for (int x = 0; x < TILE; ++x) {
        // Moving one tile in x or y adds 64 / 32 = 2 whole periods, so the diagonal waves join up
        // at the edges.
        const float wave = 0.5f + 0.5f * std::sin(6.2831853f * (x + y) / 32.0f +
                                                  4.0f * tile_noise(x / 8.0f, y / 8.0f, 8, 121));
        c.set(x, y,
              glm::mix(rgb(0.1f, 0.32f, 0.5f), rgb(0.3f, 0.6f, 0.78f),
                       0.7f * wave * fractal(x, y, 122) + 0.15f));
      }
    }
    return c;
  }
  // An unknown name gives a plain magenta tile and no error.
  return Canvas(TILE, TILE, rgb(1, 0, 1));
}

// Colour of the sky in a direction: a gradient by height with a soft sun; a function of direction alone, so
// neighbouring faces agree along their shared edges.
glm::vec4 sky(glm::vec3 dir) {
  dir = glm::normalize(dir);
  const glm::vec3 zenith(0.25f, 0.47f, 0.85f), horizon(0.75f, 0.86f, 0.96f), ground(0.5f, 0.56f, 0.6f);
  // Both branches start from the horizon colour at y = 0, so no line shows there. The sign is
  // flipped below it because pow of a negative base with a fractional exponent is NaN.
  glm::vec3 colour = dir.y >= 0.0f ? glm::mix(horizon, zenith, std::pow(dir.y, 0.6f))
                                   : glm::mix(horizon, ground, std::pow(-dir.y, 0.5f));
  const float sun = glm::dot(dir, glm::normalize(glm::vec3(0.4f, 0.6f, -0.7f)));
  // The high power makes the small bright disc and the low one the wide glow. Negative cosines are
  // cut to 0, since even powers would otherwise light a second sun on the opposite side.
  colour += glm::vec3(1.0f, 0.9f, 0.7f) *
            (std::pow(std::max(sun, 0.0f), 64.0f) * 0.8f + std::pow(std::max(sun, 0.0f), 8.0f) * 0.15f);
  return glm::vec4(glm::min(colour, glm::vec3(1.0f)), 1.0f);
}

}  // namespace

// Each name listed here needs a branch in terrain(), or the magenta fallback is written under that
// name.
void generate_textures(Output& out) {
  for (const char* name : {"grass", "path", "desert", "beach", "wood", "deadgrass", "darkmoss", "crag", "ash",
                           "snow", "crypt", "water"}) {
    out.write(std::string("textures/") + name + ".png", terrain(name).png());
  }
  constexpr int FACE = 128;
  struct Face {
    const char* name;
    glm::vec3 (*direction)(float u, float v);
  };
  // Cube-map face orientation: u runs right and v down across each face as seen from the centre.
  const Face faces[] = {
      {"px", [](float u, float v) { return glm::vec3(1.0f, -v, -u); }},
      {"nx", [](float u, float v) { return glm::vec3(-1.0f, -v, u); }},
      {"py", [](float u, float v) { return glm::vec3(u, 1.0f, v); }},
      {"ny", [](float u, float v) { return glm::vec3(u, -1.0f, -v); }},
      {"pz", [](float u, float v) { return glm::vec3(u, -v, 1.0f); }},
      {"nz", [](float u, float v) { return glm::vec3(-u, -v, -1.0f); }},
  };
  for (const Face& face : faces) {
    Canvas canvas(FACE, FACE);
    for (int y = 0; y < FACE; ++y) {
      for (int x = 0; x < FACE; ++x) {
        // Samples lie at pixel centres: x = 0 gives u = -0.992 and x = 127 gives 0.992. The exact
        // edge is not sampled, so neighbouring faces do not repeat a row of pixels.
        const float u = 2.0f * (x + 0.5f) / FACE - 1.0f, v = 2.0f * (y + 0.5f) / FACE - 1.0f;
        canvas.set(x, y, sky(face.direction(u, v)));
      }
    }
    out.write(std::string("skybox/") + face.name + ".png", canvas.png());
  }
}

}  // namespace assetgen
