#!/usr/bin/env bash
# Cross-builds the arm64 Debian package on an amd64 Debian machine (a Raspberry
# Pi 3/4/5 or another arm64 board runs it):
#   scripts/build-arm64.sh           the package: build-arm64/lumiglow_*_arm64.deb
#   scripts/build-arm64.sh --tests   also (or, with --tests-only, only) the test
#                                    programs that need no X, sound or device,
#                                    in build-arm64/tests, for ctest -L arm64
#   scripts/build-arm64.sh --setup   only what the cross build needs installed
# As root (or through sudo) it adds the arm64 architecture and installs the
# cross compiler and the arm64 build dependencies. libola-dev:arm64 cannot be
# installed beside the amd64 ola, so its files are unpacked into a staging
# folder and the linker takes libola from there (its headers are the amd64 ones).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${LUMIGLOW_ARM64_OUT:-$source_dir/build-arm64}
staging=$out/ola-staging
want_package=1 want_tests=0 setup_only=0
for arg in "$@"; do
  case $arg in
    --tests) want_tests=1 ;;
    --tests-only) want_tests=1 want_package=0 ;;
    --setup) setup_only=1 ;;
    *) echo "usage: scripts/build-arm64.sh [--tests | --tests-only | --setup]" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# The architecture, the cross compiler, qemu's user-mode emulator for the
# tests, and the arm64 build dependencies of debian/control (cross profile).
setup() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
    $sudo apt-get update
  fi
  # ieee1284.h comes from the build machine's libieee1284-3-dev (the library
  # is loaded with dlopen, so nothing arm64 is linked): its arm64 twin would
  # push it out, as neither can stand beside the other.
  local tools=(crossbuild-essential-arm64 debhelper ninja-build cmake pkgconf qemu-user-static
               qt6-base-dev-tools libieee1284-3-dev)
  local missing=()
  for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  if ! (cd "$source_dir" && dpkg-checkbuilddeps -a arm64 -P cross,nocheck >/dev/null 2>&1); then
    (cd "$source_dir" && DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y \
      --no-install-recommends -a arm64 -P cross,nocheck ./)
  fi
  # The tests' own arm64 libraries (GoogleTest is built from its source package).
  local test_deps=(libgtest-dev:arm64 libgmock-dev:arm64)
  missing=()
  for p in "${test_deps[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ "$want_tests" -eq 0 ] || [ ${#missing[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# libola's arm64 link files and a pkg-config file pointing at them.
stage_ola() {
  [ -f "$staging/pkgconfig/libola.pc" ] && return 0
  rm -rf "$staging" && mkdir -p "$staging/download" "$staging/lib" "$staging/pkgconfig"
  (cd "$staging/download" && apt-get download libola-dev:arm64 >/dev/null)
  dpkg -x "$staging"/download/libola-dev_*_arm64.deb "$staging/unpacked"
  local lib
  for lib in libola libolacommon; do
    # The -dev package's .so links point at the runtime libraries of libola1:arm64.
    ln -sf "/usr/lib/aarch64-linux-gnu/$(readlink "$staging/unpacked/usr/lib/aarch64-linux-gnu/$lib.so")" \
      "$staging/lib/$lib.so"
  done
  sed -e "s|^libdir=.*|libdir=$staging/lib|" \
    "$staging/unpacked/usr/lib/aarch64-linux-gnu/pkgconfig/libola.pc" >"$staging/pkgconfig/libola.pc"
  rm -rf "$staging/download" "$staging/unpacked"
}

# The tree as git sees it (committed or not), without build folders.
copy_tree() {
  local target=$1
  rm -rf "$target" && mkdir -p "$target"
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | cpio -0 -pdm --quiet "$target")
}

setup
[ "$setup_only" -eq 1 ] && exit 0
stage_ola

if [ "$want_package" -eq 1 ]; then
  start=$(date +%s)
  copy_tree "$out/source/lumiglow"
  rm -f "$out"/lumiglow_*_arm64.deb "$out"/lumiglow-dbgsym_*_arm64.deb
  # ccache, where there is one, keeps a second build short (CMake takes the
  # launcher from the environment).
  command -v ccache >/dev/null && export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  (cd "$out/source/lumiglow" &&
    LUMIGLOW_OLA_STAGING=$staging DEB_BUILD_OPTIONS="nocheck parallel=2" \
      nice -n 10 dpkg-buildpackage -a arm64 -Pcross,nocheck -b -us -uc) >"$out/package.log" 2>&1 ||
    { tail -40 "$out/package.log"; echo "the arm64 package did not build; see $out/package.log" >&2; exit 1; }
  mv "$out"/source/lumiglow_*_arm64.deb "$out/"
  rm -rf "$out/source"
  echo "arm64 package in $(($(date +%s) - start)) s: $(ls "$out"/lumiglow_*_arm64.deb)"
fi

if [ "$want_tests" -eq 1 ]; then
  start=$(date +%s)
  launcher=""
  command -v ccache >/dev/null &&
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
  PKG_CONFIG_PATH=$staging/pkgconfig cmake -S "$source_dir" -B "$out/tests" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$source_dir/scripts/arm64-toolchain.cmake" \
    -DLUMIGLOW_BUILD_TESTS=ON -DLUMIGLOW_BUILD_BENCH=OFF $launcher \
    -DLUMIGLOW_WERROR=ON >"$out/tests-configure.log" ||
    { cat "$out/tests-configure.log"; exit 1; }
  nice -n 10 ninja -C "$out/tests" -j2 lumiglow test_engine test_settings test_effects test_outputs \
    test_controls
  echo "arm64 test programs in $(($(date +%s) - start)) s"
fi
