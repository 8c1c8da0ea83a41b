/*
 * Pins down the client state that the rest of the client reads: the key built from a session's two
 * names, the values a freshly made state holds, and the name and number of an app state. The key
 * is the account and character names joined by a colon after lower-casing. Each check works on
 * values built on the spot, so no app or server has to run.
 */
#include "client/app/state.hpp"

#include <string>

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(SessionCharKey, LowerCasesBothNamesPerCodePoint) {
  struct Case {
    std::string account;
    std::string character;
    std::string expected;
  };
  const Case cases[] = {
      {"Alice", "Bob", "alice:bob"},       {"", "", ":"},
      {"ÄLVA", "Öster", "älva:öster"},     {"ΟΔΥΣΣΕΥΣ", "Σ", "οδυσσευσ:σ"},  // no final-sigma rule
      {"İpek", "IŞIK", "i\u0307pek:işik"},  // İ keeps its combining dot; I is i, not ı
  };
  for (const auto& c : cases) {
    Session session;
    session.account_name = c.account;
    session.character_name = c.character;
    EXPECT_EQ(session.char_key(), c.expected) << c.account << ":" << c.character;
  }
}

TEST(StateResources, DefaultsAreTheDocumentedOnes) {
  const Session session;
  EXPECT_EQ(session.create_look.skin, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(session.create_look.hair_color, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(session.selected, 0u);
  // An absent inventory is distinct from an empty one, which lets code wait for the first one to
  // arrive.
  EXPECT_FALSE(PlayerData{}.inventory.has_value());
  EXPECT_FALSE(HouseChestState{}.items.has_value());
  EXPECT_FALSE(HouseChestState{}.tile.has_value());
  EXPECT_EQ(CurrentTarget{}.target_type, shared::TargetType::None);
  EXPECT_EQ(SettingsReturn{}.state, AppState::Intro);
  EXPECT_FALSE(WorldState{}.received);
  EXPECT_EQ(WorldState{}.snapshot.move_run_speed, 0.0f);
}

TEST(AppStateName, IsTheVariantName) {
  EXPECT_EQ(state_name(AppState::CreateCharacter), "CreateCharacter");
  EXPECT_EQ(state_name(AppState::Intro), "Intro");
  // Pins the enumerator's number as well, so shifting it fails here even while the names still
  // match.
  EXPECT_EQ(static_cast<int>(AppState::Game), 8);
}

}  // namespace
}  // namespace client
