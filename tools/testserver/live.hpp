#pragma once
// The live rules of the test server: greeting, accounts, characters and the world, one session per
// connection. It knows nothing of sockets: answers go into an outbox that the server delivers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/proto.hpp"
#include "tools/testserver/accounts.hpp"
#include "tools/testserver/options.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

enum class AfterRequest : uint8_t { KeepOpen, Close };

class LiveGame {
 public:
  explicit LiveGame(const ServerOptions& options);

  void connected(uint64_t connection, Outbox& out);
  AfterRequest request(uint64_t connection, shared::ClientMessage message, Outbox& out);
  void disconnected(uint64_t connection);
  // Advances the world and sends every player in it its next snapshot.
  void tick(float seconds, Outbox& out);

  const World& world() const { return world_; }
  World& world() { return world_; }

 private:
  struct Session {
    std::optional<std::string> account;  // logged in as
    bool refused = false;                // greeted with ConnectFail: requests are ignored
  };

  struct Handler;
  friend struct Handler;

  // Takes the connection's character out of the world and keeps what it carries for its next stay.
  void leave_world(uint64_t connection);

  std::string version_;
  std::optional<std::string> refuse_;
  uint32_t max_characters_;
  Accounts accounts_;
  World world_;
  std::map<uint64_t, Session> sessions_;
};

}  // namespace testserver
