/*
 * Joins the server to the shared framing: a socket read becomes messages and a connection state,
 * and a message becomes bytes. It also translates between a variant's index and its name. The name
 * tables are built at compile time from the message variants themselves, so a position in a table
 * is the variant index, and a new message needs no entry here.
 */
#include "tools/testserver/frames.hpp"

#include <array>
#include <utility>

namespace testserver {

namespace {

template <class Variant, size_t... I>
constexpr auto names_of(std::index_sequence<I...>) {
  // Each message type has to offer a static name that is usable at compile time.
  return std::array<std::string_view, sizeof...(I)>{std::variant_alternative_t<I, Variant>::name...};
}

constexpr auto CLIENT_NAMES =
    names_of<shared::ClientMessage>(std::make_index_sequence<std::variant_size_v<shared::ClientMessage>>{});
constexpr auto SERVER_NAMES =
    names_of<shared::ServerMessage>(std::make_index_sequence<std::variant_size_v<shared::ServerMessage>>{});

template <size_t N>
std::optional<size_t> index_in(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i) {
    // The spelling must match exactly, letter case included.
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

Received receive_requests(shared::net::NativeSocket socket,
                          shared::net::FrameReader<shared::ClientMessage>& reader) {
  // A few buffers' worth per call, so that one flooding peer cannot starve the others; poll reports the rest.
  shared::net::FramesRead<shared::ClientMessage> read = reader.read(socket, {.fillings = 4});
  // The messages are handed over whatever follows, so requests decoded before an error or a close
  // are not lost.
  Received received{std::move(read.messages), true, {}};
  if (!read.stream.ok()) {
    // An error leaves open at true, so callers have to look at both fields.
    received.error = read.stream.error().message;
  } else if (read.bad_frame) {
    received.error = read.bad_frame->message;
  } else if (read.stream.value() == shared::ReadStatus::Closed) {
    received.open = false;
  }
  return received;
}

std::vector<uint8_t> frame_of(const shared::ServerMessage& message) {
  return shared::encode(message);
}

std::string_view client_kind_name(size_t index) {
  return index < CLIENT_NAMES.size() ? CLIENT_NAMES[index] : "?";
}
std::string_view server_kind_name(size_t index) {
  return index < SERVER_NAMES.size() ? SERVER_NAMES[index] : "?";
}
std::optional<size_t> client_kind_index(std::string_view name) {
  return index_in(CLIENT_NAMES, name);
}
std::optional<size_t> server_kind_index(std::string_view name) {
  return index_in(SERVER_NAMES, name);
}

}  // namespace testserver
