#!/usr/bin/env bash
# ./run must not start the game when its test server cannot listen: it ends with the server's own message and
# a failing exit code. Arguments: the repository root and the build folder.
set -uo pipefail
root="$1"
build="$2"

holder_out="$(mktemp)"
"$build/bin/tovrane-testserver" --bind 127.0.0.1 --port 25000 >"$holder_out" 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; rm -f "$holder_out"' EXIT
# Either it listens now, or something else already holds the port: both leave ./run's server without it.
for _ in $(seq 100); do
  grep -q "listening on" "$holder_out" && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.05
done

output="$(TOVRANE_BUILD_DIR="$build" DISPLAY= timeout 300 "$root/run" 2>&1)"
code=$?
echo "$output"
if ((code == 0)); then
  echo "FAIL: ./run exited 0 with its port taken"
  exit 1
fi
if ! grep -q "cannot listen on 127.0.0.1:25000" <<<"$output"; then
  echo "FAIL: the server's message is missing"
  exit 1
fi
if ! grep -q "the game is not started" <<<"$output"; then
  echo "FAIL: ./run did not say that it left the game out"
  exit 1
fi
echo "ok: exit code $code"
