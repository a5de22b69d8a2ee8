#!/usr/bin/env bash
# Installs what is needed, builds the program and the sample deck, and starts
# the program with the deck folder as its working directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
cmake --build --preset release --target deck
cd build/release/deck
exec ../ui/ovlanta
