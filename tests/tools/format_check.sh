#!/usr/bin/env bash
# Every C++ source of the repository is formatted as .clang-format says. Argument: the repository root.
set -uo pipefail
root="$1"
cd "$root" || exit 1
mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
if ((${#files[@]} == 0)); then
  echo "FAIL: no sources found"
  exit 1
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "FAIL: run clang-format -i on the files above"
  exit 1
fi
echo "ok: ${#files[@]} files formatted"
