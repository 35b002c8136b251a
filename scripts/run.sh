#!/usr/bin/env bash
# Builds Vestra and starts it on the simulated adapter (an emulated PIC16F84
# that keeps its memory until the program ends) with a sample program loaded.
# Extra arguments go to vestra, e.g. scripts/run.sh examples/counter.hex
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

if [ $# -eq 0 ]; then
  set -- "$PWD/examples/blink.hex"
fi
exec build/release/app/vestra --port=sim "$@"
