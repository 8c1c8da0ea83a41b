#!/usr/bin/env bash
# Holds the folders' dependency picture by their #include lines. Argument: the repository root.
#   client/world      includes nothing of client/ui/hud: the HUD looks at the world, never the other way round
#   client/ui/screens includes no socket header: screens talk to the server through the network client
#   shared/net        includes no client or tool header: client and test server both build on it
#   shared            includes nothing of the engine: the test server links it without one
set -uo pipefail
root="${1:?usage: include_check.sh ROOT}"
cd "$root" || exit 2

status=0
# forbid FOLDER PATTERN WHY: every #include under FOLDER naming a header that matches PATTERN is a fault.
forbid() {
  local folder="$1" pattern="$2" why="$3" hits
  [[ -d "$folder" ]] || return 0
  hits="$(grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$folder")"
  if [[ -n "$hits" ]]; then
    echo "$why:"
    echo "$hits" | sed 's/^/  /'
    status=1
  fi
}

forbid client/world 'client/ui/hud/' "client/world includes the HUD"
forbid client/ui/screens \
  'sys/socket\.h|netinet/|arpa/|netdb\.h|unistd\.h|winsock2\.h|ws2tcpip\.h|shared/net/(socket|platform)\.hpp' \
  "a screen includes a socket header"
forbid shared/net 'client/|tools/' "shared/net includes a client or tool header"
forbid shared 'engine/' "shared includes the engine"

[[ $status -eq 0 ]] && echo "include check: the folders' dependencies hold"
exit $status
