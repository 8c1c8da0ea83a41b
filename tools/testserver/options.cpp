/*
 * Turns the program's arguments into a ServerOptions, or into a text that tells the caller to
 * stop. Arguments are read from left to right in pairs of flag and value, apart from the help
 * flags, which stand alone, and the first bad one ends the parse. A CommandLine therefore has
 * three shapes: options set, no options with the help text, or no options with a reason and
 * `failed` true. Nothing is opened here; a script path is only stored for the caller to read.
 */
#include "tools/testserver/options.hpp"

#include "tools/testserver/fixtures.hpp"
#include "tools/testserver/numbers.hpp"

#include <fmt/format.h>

namespace testserver {

namespace {

// Makes the failing shape of CommandLine: `failed` is what sets a refusal apart from the help
// text, as both come without options.
CommandLine refused(std::string message) {
  return CommandLine{std::nullopt, std::move(message), true};
}

}  // namespace

// The two placeholders are filled in order with the default port and the protocol version, so
// these follow the protocol header. The other defaults (address, characters per account, seed) are
// plain words here and must be changed together with ServerOptions. A literal brace added to this
// text has to be doubled for fmt.
std::string help_text() {
  return fmt::format(
      "usage: tovrane-testserver [options]\n"
      "A game-server peer for tests and local play. Accounts and characters live in memory only.\n"
      "\n"
      "  --bind ADDRESS          numeric address to listen on (default 127.0.0.1)\n"
      "  --port N                port to listen on (default {}); 0 picks a free one. The first line of\n"
      "                          standard output is always \"listening on ADDRESS:PORT\"\n"
      "  --version-override TEXT announce this protocol version instead of {}\n"
      "  --refuse TEXT           answer every connection with ConnectFail and this reason\n"
      "  --admin NAME            the account NAME is an administrator from its creation on (repeatable);\n"
      "                          create it from the client as usual, no password is ever given here\n"
      "  --max-characters N      characters per account (default 3)\n"
      "  --seed N                seed of the world's random numbers (default 0): the same seed and the same\n"
      "                          requests and ticks give the same snapshots\n"
      "  --fixture hud           start with a corpse holding items and coins, a House of the account\n"
      "                          hudtester with a filled chest and a filled trade chest, all within reach "
      "of\n"
      "                          the spawn\n"
      "  --script FILE           replay FILE on every connection instead of the live world (see below)\n"
      "  --help                  show this text\n"
      "\n"
      "Live world requests answered: Login, CreateAccount, ChangePassword, AdminListAccounts,\n"
      "AdminCreateAccount, AdminSetAdmin, ListCharacters, CreateCharacter, SelectCharacter, LeaveWorld,\n"
      "DeleteCharacter, Move, Chat, SetTarget, ToggleAutoAttack, SetRunning, OpenVendor, BuyItem,\n"
      "SellItem, VendorBuyback, InventoryMove, UseItem, EquipItem, UnequipItem, MoveEquipment,\n"
      "PlaceHouse, DemolishHouse, ChestDeposit, ChestWithdraw, ChestDepositCoins, ChestWithdrawCoins,\n"
      "LootCorpse, LootCorpseItem, OpenHouseChest, HouseChestDeposit, HouseChestWithdraw,\n"
      "HouseChestDepositCoins, HouseChestWithdrawCoins, CheatAddCoins, CheatSetMoveSpeed, Disconnect.\n"
      "A character keeps what it carries, wears and owns between its stays while the server runs.\n"
      "\n"
      "Script lines (one step each, run in order for every connection; # starts a comment):\n"
      "  expect KIND             wait for a request of this kind (others are logged and skipped)\n"
      "  send KIND field=value   send a server message; fields not named keep empty values\n"
      "                          values: numbers, true/false, \"quoted text\", bare words, [] for empty "
      "lists\n"
      "  burst N KIND field=...  send the same message N times at once\n"
      "  raw HEX HEX ...         send these bytes as they are\n"
      "  bigsnapshot BYTES       send a full WorldState whose payload is BYTES bytes long\n"
      "  sleep MS                wait MS milliseconds\n"
      "  close                   close the connection\n"
      "After the last step the connection stays open and requests are only logged.\n",
      shared::net::DEFAULT_PORT, shared::net::PROTOCOL_VERSION);
}

// Expects the arguments without the program's name. A repeated flag overwrites its earlier value,
// except --admin, which adds a name each time.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
  ServerOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view flag = arguments[i];
    // Help counts only where a flag is expected and only if nothing before it was refused: `--port
    // --help` takes `--help` as the port and fails, while `--port 80 --help` shows the help.
    if (flag == "--help" || flag == "-h") return CommandLine{std::nullopt, help_text(), false};
    // This comes before the flag's name is looked at, so an unknown flag at the very end is
    // reported as needing a value, not as unknown.
    if (i + 1 >= arguments.size()) return refused(fmt::format("{} needs a value (see --help)", flag));
    const std::string_view value = arguments[++i];
    if (flag == "--bind") {
      options.bind = value;
    } else if (flag == "--port") {
      // The number type sets the range: 65535 is taken, while 65536, -1 and 80x are refused
      // instead of wrapping or being cut short.
      const auto port = parse_number<uint16_t>(value);
      if (!port) return refused(fmt::format("--port: not a port number: {}", value));
      options.port = *port;
    } else if (flag == "--version-override") {
      options.version = value;
    } else if (flag == "--refuse") {
      options.refuse = std::string(value);
    } else if (flag == "--admin") {
      if (value.empty()) return refused("--admin: empty account name");
      options.admins.emplace_back(value);
    } else if (flag == "--max-characters") {
      const auto count = parse_number<uint32_t>(value);
      if (!count) return refused(fmt::format("--max-characters: not a count: {}", value));
      options.max_characters = *count;
    } else if (flag == "--seed") {
      const auto seed = parse_number<uint64_t>(value);
      if (!seed) return refused(fmt::format("--seed: not a number: {}", value));
      options.seed = *seed;
    } else if (flag == "--fixture") {
      // Checked against the known fixtures here, so that a misspelt name stops the program before
      // a server is started.
      if (!fixture_known(value))
        return refused(fmt::format("--fixture: unknown fixture {} (see --help)", value));
      options.fixture = std::string(value);
    } else if (flag == "--script") {
      options.script_path = std::string(value);
    } else {
      return refused(fmt::format("unknown option {} (see --help)", flag));
    }
  }
  // Reached with no arguments too, which leaves every default in place.
  return CommandLine{std::move(options), {}, false};
}

}  // namespace testserver
