// tovrane-testserver-load: starts tovrane-testserver as a child on a free port, puts 100 clients into its
// world at once, has each of them walk and chat for 10 s, and reports the snapshot rate every client got and
// the CPU time the server used. Exit code 0 when every client got at least 9.5 snapshots a second and none
// was disconnected.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/proto.hpp"
#include "tools/testserver/numbers.hpp"
#include "tools/testserver/peer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace cm = shared::client_message;
namespace sm = shared::server_message;

constexpr int CLIENTS = 100;
constexpr auto MEASURED = 10s;
constexpr double REQUIRED_RATE = 9.5;

struct Child {
  pid_t pid = -1;
  uint16_t port = 0;
};

// Starts the server beside this program with --port 0 and reads the port from its first line.
std::optional<Child> start_server(const std::filesystem::path& program) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // The server logs every request; the numbers measured here are the server's own work, not a terminal's.
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDERR_FILENO);
    execl(program.c_str(), program.c_str(), "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n')
    line += c;
  close(out[0]);
  const size_t colon = line.rfind(':');
  const std::optional<uint16_t> port =
      colon == std::string::npos ? std::nullopt : testserver::parse_number<uint16_t>(line.substr(colon + 1));
  if (line.rfind("listening on ", 0) != 0 || !port) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return Child{pid, *port};
}

// User plus system CPU seconds of a running process.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return 0.0;
  std::istringstream fields(text.substr(close_paren + 2));
  std::string field;
  double ticks = 0.0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += testserver::parse_number<double>(field).value_or(0.0);
    if (index == 15) break;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Bot {
  testserver::Peer peer;
  int stage = 0;  // 0 greeting, 1 account, 2 character, 3 entering, 4 in the world
  uint64_t snapshots = 0;
  Clock::time_point next_move;
  Clock::time_point next_chat;
  int turn = 0;
};

// Moves each bot one stage on as its answers arrive; false when a bot lost its connection.
bool advance(Bot& bot, int index) {
  while (!bot.peer.inbox().empty()) {
    shared::ServerMessage message = std::move(bot.peer.inbox().front());
    bot.peer.inbox().pop_front();
    const std::string name = "load" + std::to_string(index);
    if (bot.stage == 0 && std::holds_alternative<sm::ConnectOk>(message)) {
      bot.peer.send(cm::CreateAccount{name, "load-password"});
      bot.stage = 1;
    } else if (bot.stage == 1 && std::holds_alternative<sm::CreateAccountOk>(message)) {
      bot.peer.send(cm::CreateCharacter{"Bot" + std::to_string(index), "Warrior", shared::CharLook{}});
      bot.stage = 2;
    } else if (bot.stage == 2 && std::holds_alternative<sm::CreateCharacterOk>(message)) {
      bot.peer.send(cm::SelectCharacter{"Bot" + std::to_string(index)});
      bot.stage = 3;
    } else if (bot.stage == 3 && std::holds_alternative<sm::SelectCharacterOk>(message)) {
      bot.stage = 4;
    } else if (std::holds_alternative<sm::WorldState>(message)) {
      ++bot.snapshots;
    }
  }
  return bot.peer.open();
}

void drive(Bot& bot, Clock::time_point now) {
  if (bot.stage != 4) return;
  if (now >= bot.next_move) {
    // Walk a small square around the spawn so that nobody leaves the island.
    static constexpr shared::Vec2 DIRECTIONS[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    bot.peer.send(cm::Move{DIRECTIONS[bot.turn++ % 4]});
    bot.next_move = now + 500ms;
  }
  if (now >= bot.next_chat) {
    bot.peer.send(cm::Chat{"load test line " + std::to_string(bot.turn)});
    bot.next_chat = now + 1s;
  }
}

// Pumps every bot's socket once, waiting at most `wait` for any of them.
void pump_all(std::vector<Bot>& bots, std::chrono::milliseconds wait) {
  std::vector<pollfd> polled;
  for (Bot& bot : bots)
    polled.push_back(pollfd{bot.peer.fd(), POLLIN, 0});
  if (::poll(polled.data(), polled.size(), static_cast<int>(wait.count())) <= 0) return;
  for (size_t i = 0; i < bots.size(); ++i) {
    if (polled[i].revents != 0) bots[i].peer.pump(0ms);
  }
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const std::filesystem::path program =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "tovrane-testserver";
  const std::optional<Child> child = start_server(program);
  if (!child) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return 1;
  }

  std::vector<Bot> bots;
  for (int i = 0; i < CLIENTS; ++i) {
    shared::Result<testserver::Peer> peer = testserver::Peer::connect("127.0.0.1", child->port);
    if (!peer) {
      std::fprintf(stderr, "client %d cannot connect: %s\n", i, peer.error().c_str());
      kill(child->pid, SIGTERM);
      return 1;
    }
    bots.push_back(Bot{std::move(*peer), 0, 0, Clock::now(), Clock::now(), 0});
  }

  int lost = 0;
  const auto setup_deadline = Clock::now() + 20s;
  while (Clock::now() < setup_deadline &&
         std::any_of(bots.begin(), bots.end(), [](const Bot& bot) { return bot.stage != 4; })) {
    pump_all(bots, 50ms);
    for (int i = 0; i < CLIENTS; ++i)
      advance(bots[i], i);
  }
  const int entered =
      static_cast<int>(std::count_if(bots.begin(), bots.end(), [](const Bot& b) { return b.stage == 4; }));

  for (Bot& bot : bots)
    bot.snapshots = 0;
  const double cpu_before = cpu_seconds(child->pid);
  const auto start = Clock::now();
  while (Clock::now() - start < MEASURED) {
    pump_all(bots, 10ms);
    const auto now = Clock::now();
    for (int i = 0; i < CLIENTS; ++i) {
      if (bots[i].peer.open()) drive(bots[i], now);
      advance(bots[i], i);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu_used = cpu_seconds(child->pid) - cpu_before;
  for (const Bot& bot : bots)
    lost += bot.peer.open() ? 0 : 1;

  double lowest = INFINITY;
  double total = 0.0;
  for (const Bot& bot : bots) {
    const double rate = static_cast<double>(bot.snapshots) / seconds;
    lowest = std::min(lowest, rate);
    total += rate;
  }

  kill(child->pid, SIGTERM);
  waitpid(child->pid, nullptr, 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double child_total = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

  std::printf("clients in the world: %d of %d, disconnected: %d\n", entered, CLIENTS, lost);
  std::printf("snapshots per client and second over %.2f s: lowest %.2f, mean %.2f (required %.1f)\n",
              seconds, lowest, total / CLIENTS, REQUIRED_RATE);
  std::printf("server CPU time: %.2f s while measured (%.0f%% of one core), %.2f s over its whole run\n",
              cpu_used, 100.0 * cpu_used / seconds, child_total);
  const bool passed = entered == CLIENTS && lost == 0 && lowest >= REQUIRED_RATE;
  std::printf("%s\n", passed ? "PASS" : "FAIL");
  return passed ? 0 : 1;
}
