#pragma once
// The test server: one thread polling a listening socket and every connection, non-blocking throughout, so
// that a run is deterministic and tests can drive it in-process (`run_for` on a thread, `stop` from another)
// or as a subprocess with `--port 0`.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tools/testserver/options.hpp"
#include "tools/testserver/script.hpp"

namespace testserver {

inline constexpr std::chrono::milliseconds TICK{100};
// A client that stops reading is dropped once this much waits to be sent, so memory stays bounded.
inline constexpr size_t LIVE_SEND_CAP = 8u << 20;

class Server {
 public:
  struct Start;

  // Binds and listens; the script, when given, replaces the live world on every connection.
  static Start start(const ServerOptions& options, std::optional<Script> script);

  Server(Server&&) noexcept;
  Server& operator=(Server&&) noexcept;
  ~Server();

  const std::string& address() const;
  uint16_t port() const;

  // Serves until `stop` is called.
  void run();
  // Serves for this long, or until `stop` is called.
  void run_for(std::chrono::milliseconds duration);
  // Safe from any thread; the running loop returns soon after.
  void stop();

 private:
  struct State;
  explicit Server(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

struct Server::Start {
  std::optional<Server> server;
  std::string error;
};

}  // namespace testserver
