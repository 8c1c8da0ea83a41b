// Outfit parts of the townsfolk and the hair styles, each skinned to its own copy of the hero rig.

#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/humanoid.hpp"

namespace assetgen {

namespace {

// Builds one model file for each outfit piece and each hair style. generate_wearables() walks
// through sex, outfit and piece; outfit_piece() collects inflated body regions and a few extra
// solids, and piece_colour() chooses the main material. A part refers to its material by position,
// so the indices in outfit_piece() must match the list built in generate_wearables(). The rig is
// made once and only read after that.
constexpr float CLOTH = 1.12f;  // clothes sit just outside the skin

struct OutfitColours {
  glm::vec4 top, sleeves, legs, feet, accent;
};

// The values are given in the field order of OutfitColours. The ranger's colours are the same for
// both sexes; for the peasant only the top differs.
OutfitColours outfit_colours(bool ranger, bool female) {
  if (ranger) {
    return {srgb(0.2f, 0.42f, 0.2f), srgb(0.45f, 0.3f, 0.16f), srgb(0.38f, 0.3f, 0.2f),
            srgb(0.28f, 0.18f, 0.1f), srgb(0.5f, 0.34f, 0.18f)};
  }
  return {female ? srgb(0.7f, 0.45f, 0.5f) : srgb(0.72f, 0.62f, 0.42f), srgb(0.85f, 0.8f, 0.68f),
          srgb(0.45f, 0.38f, 0.3f), srgb(0.35f, 0.25f, 0.15f), srgb(0.55f, 0.4f, 0.25f)};
}

// Returns no parts for a piece name it does not know. Sizes and offsets of the extra solids are
// multiplied by k, so they follow the size of the rig.
std::vector<Part> outfit_piece(const Rig& rig, const std::string& piece, bool ranger, bool female) {
  const Figure figure{female ? 0.88f : 1.0f, 1.0f, female};
  const float k = rig_scale(rig);
  std::vector<Part> parts;
  auto add = [&](Region region, bool left, float inflate = CLOTH) {
    parts.push_back(body_piece(rig, region, left, figure, 0, inflate));
  };
  if (piece == "body") {
    add(Region::Torso, true);
    add(Region::Pelvis, true);
    add(Region::Shoulder, true);
    add(Region::Shoulder, false);
    // The whole skirt is bound to the hips joint, so it moves rigidly with the hips and does not
    // bend with the legs.
    if (female && !ranger) {
      // A dress: the skirt hangs from the waist to below the knees.
      parts.push_back({place(frustum(glm::vec2(0.22f, 0.16f) * k, glm::vec2(0.155f, 0.11f) * k, 0.45f * k),
                             pose(rig.at("hips") - glm::vec3(0, 0.5f, 0) * k)),
                       0, rig.find("hips")});
    }
  } else if (piece == "arms") {
    for (const bool left : {true, false}) {
      add(Region::UpperArm, left);
      // The ranger's sleeves stop at the elbow, because the bracers of the "acc" piece cover the
      // forearms.
      if (!ranger) add(Region::ForeArm, left);
    }
  } else if (piece == "legs") {
    for (const bool left : {true, false}) {
      add(Region::Thigh, left);
      add(Region::Shin, left);
    }
  } else if (piece == "feet") {
    for (const bool left : {true, false}) {
      add(Region::Foot, left, 1.15f);
      // The boot shaft starts at 0.45 of the shin joint's height, with x and z kept, and runs down
      // to the foot joint. A shin joint at 0.4 would put the top at 0.18. This relies on the
      // ground being at y = 0.
      if (ranger) {
        const std::string shin = left ? "shin_l" : "shin_r";
        parts.push_back({limb(rig.at(shin) * glm::vec3(1, 0.45f, 1), rig.at(left ? "foot_l" : "foot_r"),
                              0.068f * k, 0.058f * k),
                         0, rig.find(shin)});
      }
    }
  } else if (piece == "acc") {
    // Bracers, a belt and a quiver on the back.
    for (const bool left : {true, false})
      add(Region::ForeArm, left, 1.25f);
    const glm::vec3 hip = rig.at("hips");
    parts.push_back({place(frustum(glm::vec2(0.165f, 0.11f) * k * figure.bulk,
                                   glm::vec2(0.165f, 0.11f) * k * figure.bulk, 0.05f * k),
                           pose(hip + glm::vec3(0, 0.03f, 0) * k)),
                     1, rig.find("hips")});
    // The quiver hangs on spine_pivot and not on the neck, so turning the head leaves it in place.
    // The tilt of -0.4 about z lays it slantwise across the back.
    const glm::vec3 back = rig.at("neck") + glm::vec3(0.05f, -0.2f, -0.15f) * k;
    parts.push_back({place(prism(6, 0.05f * k, 0.05f * k, 0.4f * k),
                           pose(back - glm::vec3(0, 0.2f, 0) * k, {0, 0, -0.4f})),
                     1, rig.find("spine_pivot")});
  } else if (piece == "head") {
    // The hood is moved slightly backwards from the head's centre to leave the face free. It is
    // bound to the neck, as is the tip below.
    parts.push_back({place(ball(4, 8, glm::vec3(0.12f, 0.13f, 0.12f) * k),
                           pose(head_centre(rig) + glm::vec3(0, 0.02f, -0.025f) * k)),
                     0, rig.find("neck")});
    // Turning by -2.2 about x, roughly 126 degrees, makes the point of the hood aim backwards and
    // down.
    parts.push_back({place(cone(6, 0.06f * k, 0.12f * k),
                           pose(head_centre(rig) + glm::vec3(0, 0.05f, -0.12f) * k, {-2.2f, 0, 0})),
                     0, rig.find("neck")});
  }
  return parts;
}

glm::vec4 piece_colour(const OutfitColours& c, const std::string& piece) {
  if (piece == "body" || piece == "head") return c.top;
  if (piece == "arms") return c.sleeves;
  if (piece == "legs") return c.legs;
  if (piece == "feet") return c.feet;
  // Of the pieces generated here, only "acc" reaches this fallback.
  return c.accent;
}

}  // namespace

void generate_wearables(Output& out) {
  const Rig rig = hero_rig();
  for (const bool female : {false, true}) {
    for (const bool ranger : {false, true}) {
      const std::string outfit = ranger ? "ranger" : "peasant";
      std::vector<std::string> pieces = {"body", "arms", "legs", "feet"};
      // A peasant has four files and a ranger six, which makes twenty outfit files over both
      // sexes.
      if (ranger) pieces.insert(pieces.end(), {"acc", "head"});
      const OutfitColours colours = outfit_colours(ranger, female);
      for (const std::string& piece : pieces) {
        const std::string name = std::string(female ? "female" : "male") + "_" + outfit + "_" + piece;
        std::vector<Material> materials = {{"M_" + outfit + "_" + piece, piece_colour(colours, piece)}};
        // Belt and quiver use material index 1, so this entry must come second; the bracers use
        // index 0.
        if (piece == "acc") materials.push_back({"M_" + outfit + "_leather", srgb(0.35f, 0.22f, 0.12f)});
        out.write("models/outfits/" + name + ".glb",
                  skinned_glb(rig, materials, outfit_piece(rig, piece, ranger, female), name, {}));
      }
    }
  }
  // The style string serves as file name, material suffix and the key for hair_parts(). The empty
  // last argument means that no clips are written.
  for (const char* style : {"hair_long", "hair_buns", "hair_buzzed", "hair_buzzed_f", "hair_simple_parted",
                            "brows_regular", "brows_female", "beard"}) {
    const std::vector<Material> materials = {{std::string("MI_Hair_") + style, srgb(0.62f, 0.5f, 0.38f)}};
    out.write(std::string("models/hair/") + style + ".glb",
              skinned_glb(rig, materials, hair_parts(rig, style, 0), style, {}));
  }
}

}  // namespace assetgen
