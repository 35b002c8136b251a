#!/usr/bin/env bash
# Builds and runs every test: the normal build (g++) and the sanitizer build
# (clang with AddressSanitizer and UndefinedBehaviorSanitizer), then a bounded
# fuzz run of the hex reader, then the Debian package from the release build
# with its checks (scripts/check-package.sh). Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${VESTRA_FUZZ_SECONDS:-60}

for preset in default sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" -DVESTRA_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

if [ -x build/sanitize/fuzz/fuzz_hex_reader ]; then
  echo "== fuzzing the hex reader for ${fuzz_seconds} s"
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  build/sanitize/fuzz/fuzz_hex_reader -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    "$corpus" tests/fixtures
fi
bash scripts/check-package.sh
echo "== all tests passed"
