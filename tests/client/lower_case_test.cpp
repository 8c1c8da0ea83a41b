#include "client/app/lower_case.hpp"

#include <string>

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(LowerCase, EachCodePointTakesItsFullMappingWithoutContext) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"Alice", "alice"},
      {"", ""},
      {"ÄÖÜ Ærø", "äöü ærø"},
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευσ"},        // no final-sigma rule: the last Σ becomes σ, not ς
      {"İstanbul", "i\u0307stanbul"},  // İ has a two-code-point full mapping
      {"IJK", "ijk"},                  // no Turkish or Lithuanian rules
      {"ǅ", "ǆ"},
      {"ẞ", "ß"},
      {"Ⅻ 𐐀", "ⅻ 𐐨"},  // number forms and a letter outside the first plane
      {"名前 123 _-:", "名前 123 _-:"},
      {"A\xFF"
       "B\xC3",
       "a\xFF"
       "b\xC3"},  // bytes that are not UTF-8 stay as they are
  };
  for (const auto& c : cases)
    EXPECT_EQ(lower_case(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace client
