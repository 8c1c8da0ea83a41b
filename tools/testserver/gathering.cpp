/*
 * Gathering is a countdown kept on the player: start_gathering sets it and step_gathering runs it
 * down. A step first lets used-up tiles recover, then ends the work of players who walked off and
 * pays those whose time is up. The tile is not reserved at the start, so it is checked again at
 * the end.
 */
#include "tools/testserver/gathering.hpp"

#include "shared/map.hpp"
#include "tools/testserver/log.hpp"
#include "tools/testserver/numbers.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace sm = shared::server_message;

namespace {

bool near_tile(const Player& player, int32_t tx, int32_t ty) {
  // Reach is measured to the middle of the tile: tile 10,20 counts as 10.5,20.5.
  return within_reach(player.position,
                      shared::Vec2{static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f},
                      GATHER_REACH);
}

const char* yield_of(shared::PropKind prop) {
  // Every prop other than a tree yields stone.
  return prop == shared::PropKind::Tree ? "Log_01" : "Stone_01";
}

}  // namespace

// Splits at the first comma, so "12,34" gives 12 and 34. An id without a comma, or with a part
// that is not a number, gives none.
std::optional<std::pair<int32_t, int32_t>> node_tile(std::string_view id) {
  const size_t comma = id.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parse_number<int32_t>(id.substr(0, comma));
  const auto y = parse_number<int32_t>(id.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

void start_gathering(World& world, Player& player, std::string_view node_id, Answers& answers) {
  const auto tile = node_tile(node_id);
  // The test for a parsed tile comes first, since the others read it.
  if (!tile || !shared::prop_at(tile->first, tile->second) || world.depleted().contains(*tile) ||
      !near_tile(player, tile->first, tile->second)) {
    log_line("{} cannot gather at {}", player.key, node_id);
    return;
  }
  player.gathering = Gathering{tile->first, tile->second, GATHER_SECONDS};
  answers.push_back(sm::GatherStart{tile->first, tile->second, GATHER_SECONDS});
}

void step_gathering(World& world, float seconds, Outbox& out) {
  // Recovery runs before the players, so a tile used up in this step keeps its full time.
  for (auto it = world.depleted().begin(); it != world.depleted().end();) {
    it->second -= seconds;
    it = it->second <= 0.0f ? world.depleted().erase(it) : std::next(it);
  }
  for (auto& [connection, player] : world.players()) {
    if (!player.gathering) continue;
    Gathering& work = *player.gathering;
    if (!near_tile(player, work.tx, work.ty)) {
      player.gathering.reset();
      out.push_back(Outgoing{connection, sm::GatherEnd{std::nullopt, 0}});
      continue;
    }
    work.remaining -= seconds;
    if (work.remaining > 0.0f) continue;
    // Copied out because work refers into the gathering that the next line clears.
    const std::pair tile{work.tx, work.ty};
    player.gathering.reset();
    const std::optional<shared::PropKind> prop = shared::prop_at(tile.first, tile.second);
    // Two players can work the same tile; the first to finish uses it up and the other gets
    // nothing. add_item stands last, so an item is handed out only when the tile still has one to
    // give.
    if (!prop || world.depleted().contains(tile) || !player.inventory.add_item(yield_of(*prop), 1)) {
      out.push_back(Outgoing{connection, sm::GatherEnd{std::nullopt, 0}});
      continue;
    }
    world.depleted()[tile] = DEPLETED_SECONDS;
    out.push_back(Outgoing{connection, sm::GatherEnd{std::string(yield_of(*prop)), 1}});
    out.push_back(Outgoing{connection, player_data(player)});
  }
}

}  // namespace testserver
