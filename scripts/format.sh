#!/usr/bin/env bash
# Formats every C++ source of the repository with its .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -co --exclude-standard -- '*.h' '*.cpp' | xargs clang-format -i
