#pragma once
// The few POSIX socket calls the test server needs, each behind a value type that closes what it owns.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace testserver {

// Owns one file descriptor and closes it once.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

struct Listener {
  Fd fd;
  std::string address;  // the bound address as given, e.g. "127.0.0.1"
  uint16_t port = 0;    // the port actually bound (the free one picked for port 0)
};

// Either the value or the system's reason why not.
template <class T>
struct SocketResult {
  std::optional<T> value;
  std::string error;
};

// A non-blocking listening socket on a numeric IPv4 or IPv6 address; port 0 picks a free port.
SocketResult<Listener> listen_on(const std::string& address, uint16_t port);

struct Accepted {
  Fd fd;
  std::string peer;  // "host:port"
};

// The next waiting connection, made non-blocking and without send delay; none when no one waits.
std::optional<Accepted> accept_from(const Listener& listener);

// A blocking client connection to host:port with the send delay off; for tests and the load tool.
SocketResult<Fd> connect_to(const std::string& host, uint16_t port);

bool set_nonblocking(int fd);

// A pipe whose read end wakes a poll(2) from another thread.
struct WakePipe {
  Fd read_end;
  Fd write_end;

  static std::optional<WakePipe> make();
  void wake() const;
  void drain() const;
};

}  // namespace testserver
