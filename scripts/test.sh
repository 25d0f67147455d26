#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then
# AddressSanitizer with UndefinedBehaviorSanitizer, then ThreadSanitizer on the
# two-thread tests; then each fuzzer runs for a minute, and finally the
# benchmark prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
# Every build folder has the tests and benchmarks, whatever it was configured
# with before (scripts/run.sh builds only the program in build/).
suite=(-DLUMIGLOW_BUILD_TESTS=ON -DLUMIGLOW_BUILD_BENCH=ON)
# No test may write into the source tree: what git sees must not change.
# (install-deps.sh --test brings git; a tree that is no git checkout is said so.)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tree_check=1
else
  tree_check=0
  echo "== not a git checkout: the check that tests leave the source tree alone is off"
fi
tree_state() { if [ "$tree_check" = 1 ]; then git status --porcelain --untracked-files=all; fi; }
tree_before=$(tree_state)
# The capture tests play into a null sink of a real Pulse server.
scripts/start-pulse.sh

# An X server for the keyboard and window tests: the one of $DISPLAY when it
# answers, otherwise an Xvfb of our own on the first free display number.
# -noreset: without it the server resets, and forgets its lock states,
# whenever its last client disconnects.
if ! { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
  xvfb_number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$xvfb_number" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s "$xvfb_number" ] && break; sleep 0.1; done
  if [ -s "$xvfb_number" ]; then
    export DISPLAY=":$(head -n 1 "$xvfb_number")"
    echo "== Xvfb on $DISPLAY"
  else
    echo "== Xvfb did not start; the X tests will skip"
  fi
  rm -f "$xvfb_number"
fi
export QT_QPA_PLATFORM=xcb

echo "== build and test"
scripts/build.sh build "${suite[@]}"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
# The programs the tests start are sanitized too: they get the tests' leak
# suppressions through the environment.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Line tables are enough for the sanitizers' reports and build much faster than full debug info.
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DLUMIGLOW_SANITIZE=address,undefined "${suite[@]}"
ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$(nproc)"

echo "== ThreadSanitizer (two-thread tests)"
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DLUMIGLOW_SANITIZE=thread "${suite[@]}"
ctest --test-dir build-tsan --output-on-failure --no-tests=error -R Concurrency

echo "== fuzzing"
scripts/fuzz.sh

echo "== benchmark"
build/bench/lumiglow_bench
# CPU of a live instance with the web remote off, on and idle, and on with 5 viewers.
build/bench/lumiglow_web_bench 20

# arm64 under emulation and the arm64 GPIO rig, asked for with
# LUMIGLOW_ARM64_TESTS=1 on a machine set up for the cross build
# (scripts/build-arm64.sh --setup --tests; it adds the arm64 architecture, so it
# is not part of install-deps.sh). The cross build of the test programs lands in
# build/arm64 and takes longer than the rest of this script on two cores.
if [ "${LUMIGLOW_ARM64_TESTS:-0}" = 1 ] && dpkg --print-foreign-architectures | grep -qx arm64 &&
  command -v qemu-aarch64-static >/dev/null && command -v aarch64-linux-gnu-g++ >/dev/null; then
  echo "== arm64 under emulation"
  cmake build -DLUMIGLOW_ARM64_TESTS=ON >/dev/null && cmake --build build --target test_rig_gpio
  ctest --test-dir build --output-on-failure --no-tests=error -L '^(arm64|gpio)$'
else
  echo "== arm64 under emulation: not asked for (LUMIGLOW_ARM64_TESTS=1, after scripts/build-arm64.sh --setup --tests)"
fi

tree_after=$(tree_state)
if [ "$tree_before" != "$tree_after" ]; then
  echo "== the tests changed the source tree:"
  diff <(echo "$tree_before") <(echo "$tree_after") || true
  exit 1
fi
