#!/usr/bin/env bash
# Installs the Debian packages Lumiglow needs to build and run it:
#   scripts/install-deps.sh           what building and running the program need
#   scripts/install-deps.sh --test    also the test tools (scripts/test.sh asks for them)
#   scripts/install-deps.sh --udev    also, as root, the udev rules that give the
#                                     desktop user the light controller and the keyboard lamps
# Idempotent: does nothing when everything is already there.
set -euo pipefail

with_tests=0
with_udev=0
for arg in "$@"; do
  case $arg in
    --test) with_tests=1 ;;
    --udev) with_udev=1 ;;
    *) echo "usage: scripts/install-deps.sh [--test] [--udev]" >&2; exit 2 ;;
  esac
done

# Building and running: the compiler, the libraries, Qt and its translations,
# a font, the DMX daemon.
packages=(
  build-essential cmake pkg-config
  libfftw3-dev libsndfile1-dev libsoxr-dev libpulse-dev
  libx11-dev libxtst-dev libxi-dev libsystemd-dev
  libhidapi-dev libserialport-dev libieee1284-3-dev libola-dev ola
  qt6-base-dev qt6-translations-l10n libpng-dev libjpeg-dev fonts-dejavu-core
)
# The tests: GoogleTest and Google Benchmark, a sound server, an X server with a
# window manager and a notification area, a session bus, the device rig's
# virtual machine, the fuzzers' clang, the browser for the page, and the tools
# the scripts call (git for the source-tree check, file for the package; ip,
# unshare and setpriv for the e131 rig's network namespace).
test_packages=(
  clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils
  xvfb xdotool x11-utils dbus-daemon openbox trayer wmctrl
  qemu-system-x86 busybox-static cpio
  chromium chromium-driver nodejs
  git file
  iproute2 util-linux
)
# npm comes with some builds of node (not Debian's): ask for it only where it is missing.
command -v npm >/dev/null 2>&1 || test_packages+=(npm)
[ "$with_tests" -eq 1 ] && packages+=("${test_packages[@]}")

# As root: the udev rules that give the logged-in user the controller's hidraw
# node (70) and the keyboards' lamps (71). Never fails, also where udev is
# absent. LUMIGLOW_USB_ID=vvvv:pppp (hex) writes the rule for a controller with
# other numbers.
install_udev_rule() {
  [ "$(id -u)" -eq 0 ] || return 0
  local name=$1 subsystem=$2 source target wanted
  target=/etc/udev/rules.d/$name
  source="$(dirname "$0")/../assets/udev/$name"
  [ -f "$source" ] || return 0
  wanted=$(cat "$source")
  if [ "$name" = 70-lumiglow.rules ] && [ -n "${LUMIGLOW_USB_ID:-}" ]; then
    if [[ ! $LUMIGLOW_USB_ID =~ ^[0-9a-f]{4}:[0-9a-f]{4}$ ]]; then
      echo "LUMIGLOW_USB_ID must read vvvv:pppp in lowercase hex; udev rule left as shipped" >&2
    else
      wanted=$(sed -e "s/idVendor}==\"[0-9a-f]*\"/idVendor}==\"${LUMIGLOW_USB_ID%%:*}\"/" \
                   -e "s/idProduct}==\"[0-9a-f]*\"/idProduct}==\"${LUMIGLOW_USB_ID##*:}\"/" \
                   <<<"$wanted")
    fi
  fi
  [ -f "$target" ] && [ "$(cat "$target")" = "$wanted" ] && return 0
  mkdir -p "$(dirname "$target")" 2>/dev/null && printf '%s\n' "$wanted" >"$target" || return 0
  echo "Installed $target"
  if command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules >/dev/null 2>&1 &&
      udevadm trigger --action=add --subsystem-match="$subsystem" >/dev/null 2>&1 || true
  fi
}
if [ "$with_udev" -eq 1 ]; then
  install_udev_rule 70-lumiglow.rules hidraw
  install_udev_rule 71-lumiglow-leds.rules leds
  install_udev_rule 72-lumiglow-gpio.rules gpio
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
