/*
 * Feeds JSON texts to `gltf_json_check` and compares the verdict with a table: either the text
 * passes, or the error must contain a given piece. The table covers how numbers, escapes and
 * repeated members are read, which fault is reported when there are several, and what happens to
 * text that is not valid JSON.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/scene/gltf_check.hpp"

namespace {

using engine::gltf_json_check;
using engine::Result;

// The check reads the text without building a document, so it must read JSON as the glTF reader's own
// JSON parser does: what that parser takes for an integer, what it refuses as text, and which of two
// members of the same name counts.
struct Case {
  const char* name;
  std::string text;
  // Just a piece, so that the rest of the message may change freely; the case of the negative zero
  // scene, for instance, leaves out how the number is printed.
  const char* fault;  // a piece of the answer; null for text that passes (or is not JSON at all)
};

// A valid version, so that cases about other members get past the version check. It must stay
// above `cases`, whose texts are built from it during static initialisation in order of
// definition.
const std::string ASSET = R"("asset":{"version":"2.0"})";

// The malformed texts near the end carry a type fault on purpose, such as `"nodes":{}` or a mesh
// of `"0"`. A null there shows that the check stays silent about text that is not JSON, even when
// it has already passed a fault. Where several faults meet, the version comes before types, and
// types before required extensions. Of repeated members the last one decides, so an `asset` of 5
// hides the valid one before it. 18446744073709551616 is 2^64, one more than an unsigned 64-bit
// integer can hold.
const Case cases[] = {
    {"a plain document", "{" + ASSET + R"(,"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}]})",
     nullptr},
    {"blanks, escapes and a byte order mark",
     "\xEF\xBB\xBF { " + ASSET +
         " ,\n\t\"nodes\" : [ { \"name\" : \"a\\\"b\\u00e9\\\\\" , \"mesh\" : 0 } ] }\r\n",
     nullptr},
    {"members nobody reads keep any type",
     "{" + ASSET + R"(,"extras":{"mesh":"x"},"nodes":[{"extras":[1]}]})", nullptr},
    {"an index written as a float", "{" + ASSET + R"(,"nodes":[{"mesh":0.0}]})",
     "nodes[0].mesh is not an integer"},
    {"an index with an exponent", "{" + ASSET + R"(,"nodes":[{},{"mesh":1e0}]})",
     "nodes[1].mesh is not an integer"},
    {"an index too large for 64 bits", "{" + ASSET + R"(,"nodes":[{"mesh":18446744073709551616}]})",
     "nodes[0].mesh is not an integer"},
    {"a negative index is still an integer", "{" + ASSET + R"(,"nodes":[{"mesh":-1}]})", nullptr},
    {"a whole number where any number goes", "{" + ASSET + R"(,"nodes":[{"translation":[1,-2,3e2]}]})",
     nullptr},
    {"null where an integer belongs", "{" + ASSET + R"(,"accessors":[{"count":null}]})",
     "accessors[0].count is not an integer"},
    {"a name map member", "{" + ASSET + R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":"0"}}]}]})",
     "meshes[0].primitives[0].attributes.POSITION is not an integer"},
    {"the last of two members counts for the version", R"({"asset":{"version":"1.0","version":"2.1"}})",
     nullptr},
    {"the version before a type fault", R"({"nodes":{},"asset":{"version":"1.0"}})",
     "glTF version \"1.0\" is not supported; only version 2.x is read"},
    {"a type fault before a required extension",
     "{" + ASSET + R"(,"extensionsRequired":["KHR_draco_mesh_compression"],"nodes":[{"skin":true}]})",
     "nodes[0].skin is not an integer"},
    {"a required extension that is supported",
     "{" + ASSET + R"(,"extensionsRequired":["KHR_materials_unlit"]})", nullptr},
    {"a negative zero default scene", "{" + ASSET + R"(,"scene":-0,"scenes":[{}]})",
     "does not exist (the file has 1 scenes)"},
    {"a default scene past the list", "{" + ASSET + R"(,"scene":2,"scenes":[{},{}]})",
     "the default scene 2 does not exist (the file has 2 scenes)"},
    {"a name written with an escape is the same name", "{" + ASSET + R"(,"nodes":[{"me\u0073h":"0"}]})",
     "nodes[0].mesh is not an integer"},
    {"the path after values nobody reads",
     "{" + ASSET +
         R"(,"extras":{"a":[{"b":[1]}]},"meshes":[{},{"primitives":[{},{"targets":[{"POSITION":0},{"NORMAL":[]}]}]}]})",
     "meshes[1].primitives[1].targets[1].NORMAL is not an integer"},
    {"the last of two assets counts", R"({"asset":{"version":"2.0"},"asset":5})", "has no asset.version"},
    {"a version that is not a string", R"({"asset":{"version":2}})", "asset.version is not a string"},
    {"the last of two required lists counts",
     "{" + ASSET + R"(,"extensionsRequired":["KHR_draco_mesh_compression"],"extensionsRequired":[]})",
     nullptr},
    {"the last of two scene lists counts", "{" + ASSET + R"(,"scene":1,"scenes":[{},{}],"scenes":[{}]})",
     "the default scene 1 does not exist (the file has 1 scenes)"},
    {"nesting past what is judged",
     "{" + ASSET + R"(,"extras":)" + std::string(300, '[') + std::string(300, ']') + "}", nullptr},
    {"a document that is an array", "[{" + ASSET + "}]", "the document is not a JSON object"},
    {"text after the document", "{" + ASSET + R"(,"nodes":{}} x)", nullptr},
    {"a number with a leading zero", "{" + ASSET + R"(,"nodes":{},"scene":01})", nullptr},
    {"an unknown escape", "{" + ASSET + R"(,"nodes":{},"x":"\q"})", nullptr},
    {"a control character in a string", "{" + ASSET + ",\"nodes\":{},\"x\":\"a\nb\"}", nullptr},
    {"a trailing comma", "{" + ASSET + R"(,"nodes":{},})", nullptr},
    {"an unfinished document", "{" + ASSET + R"(,"nodes":[{"mesh":"0"})", nullptr},
};

TEST(GltfCheck, TypesAreReadFromTheTextAsTheJsonReaderReadsThem) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<> checked = gltf_json_check(c.text);
    if (!c.fault) {
      // The streamed `error()` is evaluated only when the expectation fails, so a passing result
      // is never asked for its error.
      EXPECT_TRUE(checked.ok()) << checked.error();
    } else {
      // An assertion rather than an expectation, because the next line reads the error, which
      // needs a failed result. It ends the whole test, so the cases after it are not run.
      ASSERT_FALSE(checked.ok());
      EXPECT_NE(checked.error().find(c.fault), std::string::npos) << checked.error();
    }
  }
}

}  // namespace
