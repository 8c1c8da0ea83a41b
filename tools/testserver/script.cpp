/*
 * Turns the text of a script into a list of steps for a connection to run. parse_script() cuts the
 * text into lines, words_of() splits a line into words, and step_of() chooses the step by the
 * first word. For a message, message_of() makes an empty one of the named kind, and set_field()
 * and parse_value() fill the fields whose positions are looked up in SERVER_FIELDS. Messages are
 * encoded while parsing, so a step to be sent already holds its finished bytes. An error travels
 * up as text, gets its line number in parse_script() and ends the parse.
 */
#include "tools/testserver/script.hpp"

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "shared/proto.hpp"
#include "tools/testserver/frames.hpp"
#include "tools/testserver/numbers.hpp"

namespace testserver {

namespace {

// These limits bound the memory one script line can ask for, as the bytes of a burst or a big
// snapshot are built in full during parsing.
constexpr uint64_t BURST_MAX = 1'000'000;
constexpr size_t BURST_BYTES_MAX = 256u << 20;
constexpr uint64_t BIG_SNAPSHOT_MAX = 64u << 20;

// The field names of every server message in wire order, blank-separated, as scripts spell them.
constexpr std::array<std::string_view, 34> SERVER_FIELDS{
    "protocol_version account_creation_open",      // ConnectOk
    "reason",                                      // ConnectFail
    "characters is_admin max_characters",          // LoginOk
    "reason",                                      // LoginFail
    "characters is_admin max_characters",          // CreateAccountOk
    "reason",                                      // CreateAccountFail
    "is_admin",                                    // AdminStatus
    "",                                            // PasswordChangeOk
    "reason",                                      // PasswordChangeFail
    "accounts",                                    // AdminAccounts
    "reason",                                      // AdminActionFail
    "characters max_characters unlocked_classes",  // CharacterList
    "",                                            // CreateCharacterOk
    "reason",                                      // CreateCharacterFail
    "",                                            // SelectCharacterOk
    "reason",                                      // SelectCharacterFail
    "",                                            // DeleteCharacterOk
    "reason",                                      // DeleteCharacterFail
    "data",                                        // WorldState
    "sender text time private",                    // Chat
    "attacker_type attacker_id target_type target_id damage weapon_image attacker_pos target_pos",  // Attack
    "target_type target_id amount target_pos",                                                      // Heal
    "amount target_pos",                                                                            // Xp
    "inventory equipment stats coins",  // PlayerData
    "reason",                           // BuyItemFail
    "tx ty duration_secs",              // GatherStart
    "reason",                           // PlaceHouseFail
    "reason",                           // DemolishHouseFail
    "item amount",                      // GatherEnd
    "npc_id stock buyback",             // VendorStock
    "corpse_id items coins",            // CorpseLoot
    "reason",                           // CorpseLootFail
    "tx ty items coins",                // HouseChest
    "reason",                           // HouseChestFail
};

// Counts the blanks and adds one: "tx ty items coins" has three blanks and four names. Names must
// be parted by exactly one blank, since a second one would count as a further name.
constexpr size_t name_count(std::string_view names) {
  if (names.empty()) return 0;
  size_t count = 1;
  for (const char c : names)
    count += c == ' ' ? 1 : 0;
  return count;
}

// The position of `name` among the blank-separated `names`.
std::optional<size_t> name_index(std::string_view names, std::string_view name) {
  for (size_t index = 0; !names.empty(); ++index) {
    const size_t blank = names.find(' ');
    if (names.substr(0, blank) == name) return index;
    // Leaving at the last name matters: npos + 1 wraps to 0, so remove_prefix() would remove
    // nothing and the loop would not end.
    if (blank == std::string_view::npos) break;
    names.remove_prefix(blank + 1);
  }
  return std::nullopt;
}

// Gets the number of fields as a type: the lambda returns its pack size as an integral_constant,
// and decltype reads that without running anything or making a T. A message that is no Record
// counts as having no fields.
template <class T>
constexpr size_t field_count() {
  if constexpr (shared::Record<T>) {
    return decltype(T::fields(std::declval<T&>(), [](auto&... values) {
      return std::integral_constant<size_t, sizeof...(values)>{};
    }))::value;
  } else {
    return 0;
  }
}

template <size_t... I>
constexpr bool names_match_fields(std::index_sequence<I...>) {
  return (
      (name_count(SERVER_FIELDS[I]) == field_count<std::variant_alternative_t<I, shared::ServerMessage>>()) &&
      ...);
}
// The table is indexed by the variant's index, so both must have the same length and order.
static_assert(std::variant_size_v<shared::ServerMessage> == SERVER_FIELDS.size());
// Compares the number of names only. Two names swapped within a message, or a misspelt one, still
// compile, so a change to a message's fields has to be copied here with care.
static_assert(names_match_fields(std::make_index_sequence<SERVER_FIELDS.size()>{}),
              "every server message's script field names must match its wire fields");

// These two traits let parse_value() recognise a whole family of types, whatever the element type
// is.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Reads one script value into a field; the error text says why not.
template <class T>
std::optional<std::string> parse_value(std::string_view text, T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    value = std::string(text);
    // Throughout, an empty result means success.
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, bool>) {
    // Bool is handled ahead of the numbers because is_arithmetic holds for it too, while
    // from_chars has no form for it.
    if (text != "true" && text != "false") return fmt::format("expected true or false, not {}", text);
    value = text == "true";
    return std::nullopt;
  } else if constexpr (std::is_arithmetic_v<T>) {
    // The field's own type sets the range, so 256 for a uint8_t is an error rather than 0.
    const std::optional<T> parsed = parse_number<T>(text);
    if (!parsed) return fmt::format("not a number of this field's width: {}", text);
    value = *parsed;
    return std::nullopt;
  } else if constexpr (IsOptional<T>::value) {
    // The word is reserved for every optional field, so an optional text cannot be set to "none";
    // quotes do not help, as words_of() has already removed them.
    if (text == "none") {
      value.reset();
      return std::nullopt;
    }
    // Parsed into a separate value first, so that a bad text leaves the field as it was.
    typename T::value_type inner{};
    if (auto error = parse_value(text, inner)) return error;
    value = std::move(inner);
    return std::nullopt;
  } else if constexpr (IsVector<T>::value) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
      return fmt::format("expected [...]: {}", text);
    value.clear();
    std::string_view items = text.substr(1, text.size() - 2);
    if (items.empty()) return std::nullopt;
    if constexpr (std::is_same_v<typename T::value_type, std::string> ||
                  std::is_arithmetic_v<typename T::value_type>) {
      // Items are split at commas with no trimming and no escape: [1,2] gives two numbers, but a
      // blank after the comma makes the second one invalid. A comma at the end adds an empty last
      // item, which a list of texts accepts and a list of numbers refuses.
      while (true) {
        const size_t comma = items.find(',');
        typename T::value_type item{};
        if (auto error = parse_value(items.substr(0, comma), item)) return error;
        value.push_back(std::move(item));
        if (comma == std::string_view::npos) return std::nullopt;
        items.remove_prefix(comma + 1);
      }
    } else {
      return std::string("only empty lists ([]) of records can be given in a script");
    }
  } else {
    return std::string("values of this field's type cannot be given in a script");
  }
}

// Finds a field by its position at run time: the fold visits the fields in wire order and parses
// the text only into the one whose position equals `index`. An index past the last field would
// change nothing and report no error; the assertions on SERVER_FIELDS keep name_index() within
// range.
template <class T>
std::optional<std::string> set_field(T& message, size_t index, std::string_view text) {
  if constexpr (shared::Record<T>) {
    return T::fields(message, [&](auto&... values) {
      std::optional<std::string> error;
      size_t position = 0;
      ((position++ == index ? (void)(error = parse_value(text, values)) : void()), ...);
      return error;
    });
  } else {
    return std::string("this message has no fields");
  }
}

// Splits a line into words at blanks; double quotes group blanks into a word and \" or \\ escape.
std::optional<std::vector<std::string>> words_of(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` being empty, so that a pair of quotes with nothing between them still
  // counts as a word.
  bool in_word = false;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a backslash takes the next character as it is, whichever it is; outside
      // quotes it is an ordinary character.
      if (c == '\\' && i + 1 < line.size()) {
        word += line[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      in_word = true;
      // A quote may open in the middle of a word, so reason="not now" becomes the single word
      // reason=not now.
      if (c == '"') {
        quoted = true;
      } else {
        word += c;
      }
    }
  }
  if (quoted) return std::nullopt;
  if (in_word) words.push_back(std::move(word));
  return words;
}

// Exactly one side is filled: either a message, or an error text that says why there is none.
struct MessageParse {
  std::optional<shared::ServerMessage> message;
  std::string error;
};

// Turns a run-time index into the matching alternative by comparing it with each compile-time one.
// The emplaced message is value-initialised, which gives fields that a script does not name their
// empty values.
template <size_t... I>
shared::ServerMessage default_message(size_t index, std::index_sequence<I...>) {
  shared::ServerMessage message;
  ((index == I ? (void)message.template emplace<I>() : void()), ...);
  return message;
}

// "KIND field=value ..." from the words after the step's own word.
MessageParse message_of(const std::vector<std::string>& words, size_t first) {
  if (first >= words.size()) return {std::nullopt, "a message kind is missing"};
  const std::optional<size_t> kind = server_kind_index(words[first]);
  if (!kind) return {std::nullopt, fmt::format("no server message is called {}", words[first])};
  shared::ServerMessage message =
      default_message(*kind, std::make_index_sequence<std::variant_size_v<shared::ServerMessage>>{});
  const std::string_view names = SERVER_FIELDS[*kind];
  for (size_t i = first + 1; i < words.size(); ++i) {
    const std::string& assignment = words[i];
    // Only the first equals sign separates, so reason=a=b sets the reason to a=b. Naming a field
    // twice keeps the later value.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos)
      return {std::nullopt, fmt::format("expected field=value, not {}", assignment)};
    const std::string_view name = std::string_view(assignment).substr(0, equals);
    const std::string_view value = std::string_view(assignment).substr(equals + 1);
    const std::optional<size_t> index = name_index(names, name);
    if (!index) return {std::nullopt, fmt::format("{} has no field {}", words[first], name)};
    // The visit calls set_field() with the message's real type, which is the one `names` was
    // chosen for, so the index fits its fields.
    std::optional<std::string> error =
        std::visit([&](auto& alternative) { return set_field(alternative, *index, value); }, message);
    if (error) return {std::nullopt, fmt::format("{}: {}", name, *error)};
  }
  return {std::move(message), {}};
}

// Words may hold several bytes, so "00000001" and "00 00 00 01" give the same four. No words at
// all give an empty list, which the caller refuses.
std::optional<std::vector<uint8_t>> hex_bytes(const std::vector<std::string>& words, size_t first) {
  std::vector<uint8_t> bytes;
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty() || word.size() % 2 != 0) return std::nullopt;
    for (size_t at = 0; at < word.size(); at += 2) {
      uint8_t byte = 0;
      const auto [end, error] = std::from_chars(word.data() + at, word.data() + at + 2, byte, 16);
      // The check of `end` catches a pair such as 1g, where from_chars succeeds after the first
      // digit and stops there.
      if (error != std::errc{} || end != word.data() + at + 2) return std::nullopt;
      bytes.push_back(byte);
    }
  }
  return bytes;
}

// The payload of a WorldState message: its one-byte variant index, then the snapshot.
size_t payload_size(const shared::WorldSnapshot& snapshot) {
  return 1 + shared::encoded_size(snapshot);
}

// A full snapshot crowded with mobs, topped up with one chat line so that the payload has exactly `bytes`
// bytes (or the nearest size below, where a length prefix grows by more than one byte).
std::optional<std::vector<uint8_t>> big_snapshot(uint64_t bytes) {
  shared::WorldSnapshot snapshot;
  snapshot.full = true;
  snapshot.move_run_speed = 6.0f;
  snapshot.move_walk_speed = 3.0f;
  snapshot.chat_log.push_back(shared::ChatEntry{"[SERVER]", "", 0});
  // The smallest payload this snapshot can have, with its chat line still empty; below it no
  // snapshot can be built. It also keeps the subtraction for the mob count from wrapping.
  const size_t empty_size = payload_size(snapshot);
  if (bytes < empty_size) return std::nullopt;

  // Ids from 100000 up all take the same five bytes, so every mob adds the same size.
  const auto mob = [](uint32_t id) {
    shared::MobSnapshot made;
    made.id = id;
    made.name = "Skeleton";
    made.kind = shared::MobKind::Skeleton;
    made.position = shared::Vec2{150.5f, 485.5f};
    made.health = 10;
    made.max_health = 10;
    made.level = 1;
    return made;
  };
  snapshot.mobs.emplace(100000u, mob(100000u));
  // Measured rather than written down as a number, so it follows changes to the snapshot's fields.
  // The probe mob is then removed.
  const size_t mob_size = payload_size(snapshot) - empty_size;
  snapshot.mobs.clear();
  const size_t mob_count = (bytes - empty_size) / mob_size;
  const size_t padding_room = 16;
  // Stops short of the number that fits, leaving room for length prefixes that grow with the
  // content; the chat text fills the rest. With mobs larger than 16 bytes the quotient is 0, so if
  // 10 would fit, 9 are added. As the reserve is added on the left, a count of 0 gives no mobs
  // instead of wrapping.
  for (size_t i = 0; i + padding_room / mob_size + 1 < mob_count; ++i) {
    const uint32_t id = 100000u + static_cast<uint32_t>(i);
    snapshot.mobs.emplace(id, mob(id));
  }
  shared::Text& padding = snapshot.chat_log.front().text;
  size_t size = payload_size(snapshot);
  // Must come before the subtraction below, which is unsigned and would ask for a huge string.
  if (size > bytes) return std::nullopt;
  std::string fill(bytes - size, 'x');
  padding = fill;
  // A longer text can need a longer length prefix, which pushes the payload over the target.
  // Letters are dropped one at a time until it fits.
  while ((size = payload_size(snapshot)) > bytes && !fill.empty()) {
    fill.pop_back();
    padding = fill;
  }
  return frame_of(shared::server_message::WorldState{std::move(snapshot)});
}

struct StepParse {
  std::optional<ScriptStep> step;
  std::string error;
};

// Needs at least one word, which parse_script() ensures by skipping blank lines.
StepParse step_of(const std::vector<std::string>& words) {
  const std::string& verb = words[0];
  if (verb == "expect") {
    if (words.size() != 2) return {std::nullopt, "expect takes one request kind"};
    const std::optional<size_t> kind = client_kind_index(words[1]);
    if (!kind) return {std::nullopt, fmt::format("no request is called {}", words[1])};
    return {ExpectStep{*kind}, {}};
  }
  if (verb == "send") {
    MessageParse parsed = message_of(words, 1);
    if (!parsed.message) return {std::nullopt, parsed.error};
    // words[1] exists here, as message_of() fails when the kind is missing.
    return {EmitStep{frame_of(*parsed.message), words[1]}, {}};
  }
  if (verb == "burst") {
    const std::optional<uint64_t> count = words.size() > 1 ? parse_number<uint64_t>(words[1]) : std::nullopt;
    // Limiting the count first also keeps the product of frame size and count below from
    // overflowing 64 bits.
    if (!count || *count == 0 || *count > BURST_MAX) {
      return {std::nullopt, fmt::format("burst takes a count from 1 to {}, then a message", BURST_MAX)};
    }
    MessageParse parsed = message_of(words, 2);
    if (!parsed.message) return {std::nullopt, parsed.error};
    // Encoded once and then copied, so all messages of a burst are identical byte for byte.
    const std::vector<uint8_t> frame = frame_of(*parsed.message);
    if (frame.size() * *count > BURST_BYTES_MAX) return {std::nullopt, "burst would be over 256 MiB"};
    std::vector<uint8_t> bytes;
    bytes.reserve(frame.size() * *count);
    for (uint64_t i = 0; i < *count; ++i)
      bytes.insert(bytes.end(), frame.begin(), frame.end());
    return {EmitStep{std::move(bytes), fmt::format("{} x {}", *count, words[2])}, {}};
  }
  if (verb == "raw") {
    // The bytes get no framing or check, so a script can send incomplete or malformed frames this
    // way.
    std::optional<std::vector<uint8_t>> bytes = hex_bytes(words, 1);
    if (!bytes || bytes->empty())
      return {std::nullopt, "raw takes hexadecimal bytes, e.g. raw 00 00 00 01 22"};
    // Read before the move, because the braces below are evaluated from left to right and the
    // vector would already be moved from.
    const size_t count = bytes->size();
    return {EmitStep{std::move(*bytes), fmt::format("{} raw bytes", count)}, {}};
  }
  if (verb == "bigsnapshot") {
    const std::optional<uint64_t> size = words.size() == 2 ? parse_number<uint64_t>(words[1]) : std::nullopt;
    if (!size || *size > BIG_SNAPSHOT_MAX) return {std::nullopt, "bigsnapshot takes a payload size in bytes"};
    std::optional<std::vector<uint8_t>> frame = big_snapshot(*size);
    if (!frame) return {std::nullopt, "bigsnapshot: too small for a snapshot"};
    // Leaves out the frame's four leading bytes, so the label names the payload's true size, which
    // can be slightly below the one asked for.
    const std::string label = fmt::format("a WorldState of {} bytes", frame->size() - 4);
    return {EmitStep{std::move(*frame), label}, {}};
  }
  if (verb == "sleep") {
    const std::optional<uint32_t> milliseconds =
        words.size() == 2 ? parse_number<uint32_t>(words[1]) : std::nullopt;
    if (!milliseconds) return {std::nullopt, "sleep takes milliseconds"};
    return {SleepStep{*milliseconds}, {}};
  }
  if (verb == "close") {
    if (words.size() != 1) return {std::nullopt, "close takes nothing"};
    return {CloseStep{}, {}};
  }
  return {std::nullopt, fmt::format("unknown step {}", verb)};
}

}  // namespace

// A set error means that the steps gathered so far are incomplete, and main() then drops them. A
// text with no steps is valid and gives an empty script.
ScriptParse parse_script(const std::string& text) {
  ScriptParse result;
  size_t line_number = 0;
  size_t start = 0;
  // Ends because `start` moves to one past the size after the last line. A final newline yields
  // one more, empty line, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // one an editor shows.
    ++line_number;
    const size_t first = line.find_first_not_of(" \t\r");
    // A # starts a comment only as the first character after blanks; further along it is part of a
    // word.
    if (first == std::string_view::npos || line[first] == '#') continue;
    const std::optional<std::vector<std::string>> words = words_of(line);
    if (!words) {
      result.error = fmt::format("line {}: a quote is not closed", line_number);
      return result;
    }
    StepParse parsed = step_of(*words);
    if (!parsed.step) {
      result.error = fmt::format("line {}: {}", line_number, parsed.error);
      return result;
    }
    result.script.steps.push_back(std::move(*parsed.step));
  }
  return result;
}

}  // namespace testserver
