#!/usr/bin/env bash
# The include check fails on each kind of stray include, and passes a tree without one. Argument: the check.
set -uo pipefail
check="${1:?usage: include_check_test.sh CHECK}"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/client/world" "$tree/client/ui/screens" "$tree/shared/net"
echo '#include "client/ui/hud/hud_state.hpp"' >"$tree/client/world/labels.cpp"
printf '#pragma once\n#include <sys/socket.h>\n' >"$tree/client/ui/screens/join.hpp"
echo '  #  include "shared/net/socket.hpp"' >"$tree/client/ui/screens/login.cpp"
echo '#include "tools/testserver/peer.hpp"' >"$tree/shared/net/frames.cpp"
echo '#include "engine/ecs/resource.hpp"' >"$tree/shared/items.cpp"

output="$(bash "$check" "$tree")" && { echo "a tree full of stray includes passed"; exit 1; }
failed=0
for expected in "client/world includes the HUD" "a screen includes a socket header" "join.hpp:2:" \
  "login.cpp:1:" "shared/net includes a client or tool header" "shared includes the engine"; do
  if [[ "$output" != *"$expected"* ]]; then
    echo "missing from the report: $expected"
    failed=1
  fi
done

# The network client's header and the protocol constants are fine for a screen; so is a commented line.
rm "$tree/client/world/labels.cpp" "$tree/shared/net/frames.cpp" "$tree/shared/items.cpp"
printf '#include "client/net/net.hpp"\n#include "shared/net/protocol.hpp"\n// #include <unistd.h>\n' \
  >"$tree/client/ui/screens/join.hpp"
echo '#include "client/net/net.hpp"' >"$tree/client/ui/screens/login.cpp"
if ! bash "$check" "$tree" >/dev/null; then
  echo "a clean tree failed:"
  bash "$check" "$tree"
  failed=1
fi
exit $failed
