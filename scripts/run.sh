#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts it with the given
# arguments, exactly as an installed lumiglow would start. Without arguments it
# opens the window (in the tray, or shown where the desktop has no tray); with
# no X display it runs on the terminal instead. The program itself keeps the
# user's files in ~/.local/share/lumiglow and chooses the input: whatever is
# playing, with the built-in demo until a sound server answers.
# It installs only what building and running need (scripts/test.sh adds the
# test tools; `scripts/install-deps.sh --udev` the device rules).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the program and its shipped files: the tests and benchmarks are
# scripts/test.sh's to build, in the same folder (it turns them on again).
cmake -S . -B build -DLUMIGLOW_WERROR=ON -DLUMIGLOW_BUILD_TESTS=OFF -DLUMIGLOW_BUILD_BENCH=OFF \
  >/dev/null
cmake --build build -j"$(nproc)" --target lumiglow
exec build/src/lumiglow "$@"
