#pragma once
// Scripted replies for tests: a list of steps that every connection runs through on its own, in place of the
// live world. One step per line:
//
//   expect Login                                  wait for a request of this kind
//   send LoginOk characters=[] is_admin=false max_characters=3
//   burst 500 Chat sender=bot text="hello there" time=0 private=false
//   raw 00 00 00 05 ff                            bytes as they are, e.g. a malformed frame
//   bigsnapshot 1048576                           a full WorldState whose payload has exactly this size
//   sleep 200                                     milliseconds
//   close

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace testserver {

struct ExpectStep {
  size_t kind = 0;  // ClientMessage variant index
};

struct EmitStep {
  std::vector<uint8_t> bytes;  // whole frames (or any raw bytes), ready to send
  std::string label;           // what the log calls it
};

struct SleepStep {
  uint32_t milliseconds = 0;
};

struct CloseStep {};

using ScriptStep = std::variant<ExpectStep, EmitStep, SleepStep, CloseStep>;

struct Script {
  std::vector<ScriptStep> steps;
};

struct ScriptParse {
  Script script;
  std::string error;  // "line N: why"; empty on success
};

ScriptParse parse_script(const std::string& text);

}  // namespace testserver
