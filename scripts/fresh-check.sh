#!/usr/bin/env bash
# Tries the README's two commands as a newcomer meets them: a minimal Debian 12
# (debootstrap --variant=minbase bookworm), entered with chroot, a clean copy
# of this checkout inside, and as root there: the run command (headless, made
# to end), then the test command. Prints what failed. Needs root; takes as
# long as a whole test run plus the installs.
#
#   scripts/fresh-check.sh [FOLDER]     # default: /var/tmp/lumiglow-fresh
#   FRESH_ONLY=run scripts/fresh-check.sh   # the run command alone
#   FRESH_ONLY=test scripts/fresh-check.sh  # the test command alone (a folder set up before)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-/var/tmp/lumiglow-fresh}
mirror=${FRESH_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (debootstrap and chroot)" >&2
  exit 2
fi
command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null

if [ ! -x "$root/bin/bash" ]; then
  echo "== debootstrap minbase bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { echo "fresh-check: debootstrap failed, see $root.debootstrap.log" >&2; exit 1; }
fi

mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
  mounts+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# This machine's own certificate authorities (an egress proxy's) belong to its
# network, as resolv.conf does, not to the fresh system: npm needs them.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" sh -c 'command -v update-ca-certificates >/dev/null || exit 0
    update-ca-certificates >/dev/null 2>&1' || true
fi

# A clean copy of what is committed, as a clone would give it.
rm -rf "$root/src/lumiglow"
mkdir -p "$root/src"
git archive --format=tar --prefix=lumiglow/ HEAD | tar -x -C "$root/src"

inside() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM=dumb CI="${CI:-}" ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS="$NODE_EXTRA_CA_CERTS"} \
  bash -c "cd /src/lumiglow && $1"; }

status=0
if [ "${FRESH_ONLY:-}" != test ]; then
echo "== run command (./scripts/run.sh --headless --input demo --cycles 40)"
start=$(date +%s)
if inside "apt-get update >/dev/null && ./scripts/run.sh --headless --input demo --cycles 40" \
  >"$root.run.log" 2>&1; then
  echo "   ok in $(($(date +%s) - start)) s"
else
  echo "   FAILED after $(($(date +%s) - start)) s; the end of $root.run.log:"
  tail -n 20 "$root.run.log"
  status=1
fi
fi
if [ "${FRESH_ONLY:-}" = run ]; then exit "$status"; fi

echo "== test command (./scripts/test.sh)"
start=$(date +%s)
if inside "apt-get install -y git >/dev/null && git init -q . && git add -A && git -c user.name=fresh -c user.email=fresh@localhost \
  commit -qm fresh >/dev/null 2>&1; ./scripts/test.sh" >"$root.test.log" 2>&1; then
  echo "   ok in $(($(date +%s) - start)) s"
else
  echo "   FAILED after $(($(date +%s) - start)) s; failed tests and the end of $root.test.log:"
  grep -E "^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted)" "$root.test.log" || true
  tail -n 20 "$root.test.log"
  status=1
fi
exit "$status"
