#!/usr/bin/env bash
# The arm64 half of the device rig: Debian's arm64 kernel under
# qemu-system-aarch64 on the virt machine, whose PL061 GPIO controller has a
# real kernel driver (gpio-pl061, built in). The arm64 program runs in the
# guest with relays on seven of the chip's eight lines; qemu's trace of the
# controller's registers and the program's own trace come back for test_rig_gpio.
#
# boot_gpio_guest.sh CACHE_DIR OUT_DIR ARM64_PROGRAM SOURCE_DIR
# Exit 77 with the reason in OUT_DIR/skip where qemu or the kernel is missing.
set -euo pipefail
cache=$1 out=$2 program=$3 source=$4
here=$source/tests/rig/gpio

rm -rf "$out"
mkdir -p "$out" "$cache"
skip() {
  echo "$*" | tee "$out/skip"
  exit 77
}
command -v qemu-system-aarch64 >/dev/null ||
  skip "qemu-system-aarch64 is not installed (package qemu-system-arm)"
command -v cpio >/dev/null || skip "cpio is not installed"
[ -x "$program" ] || { echo "no arm64 program at $program"; exit 1; }
dpkg --print-foreign-architectures | grep -qx arm64 ||
  skip "the arm64 architecture is not added (scripts/build-arm64.sh --setup)"

# A Debian arm64 package unpacked into the cache, fetched once.
unpacked_package() {
  local package=$1 folder=$cache/${1%%:*}
  if [ ! -f "$folder/.complete" ]; then
    rm -rf "$folder" && mkdir -p "$folder"
    (cd "$folder" && apt-get download "$package" >download.log 2>&1) || return 1
    dpkg -x "$folder"/*.deb "$folder/root" || return 1
    rm -f "$folder"/*.deb && touch "$folder/.complete"
  fi
  echo "$folder/root"
}
kernel_package=$(apt-cache depends linux-image-arm64:arm64 2>/dev/null |
  awk '/Depends: linux-image-/ && !found {print $2; found = 1}')
[ -n "$kernel_package" ] ||
  skip "apt-cache names no kernel package for linux-image-arm64 (no arm64 package lists: apt-get update)"
kernel_root=$(unpacked_package "$kernel_package") || skip "cannot download $kernel_package"
busybox_root=$(unpacked_package busybox-static:arm64) || skip "cannot download busybox-static:arm64"
vmlinuz=$(echo "$kernel_root"/boot/vmlinuz-*)

root=$cache/initramfs-root
rm -rf "$root"
mkdir -p "$root"/{bin,proc,sys,dev,tmp,run,data,out,lib}
cp "$busybox_root/bin/busybox" "$root/bin/busybox"
for applet in sh mount mkdir cat cp cut grep sleep poweroff timeout echo tar gzip base64 ls sed; do
  ln -s busybox "$root/bin/$applet"
done
install -m 755 "$here/guest_init.sh" "$root/init"
cp "$here/setting.dat" "$root/data/"

# The program and every library it needs, found through the arm64 folders
# of this machine (the arm64 libraries stand beside the amd64 ones).
# A library's own RUNPATH (libpulse's private folder) comes first.
find_library() {
  local name=$1 dir
  shift
  for dir in "$@" /lib/aarch64-linux-gnu /usr/lib/aarch64-linux-gnu; do
    [ -e "$dir/$name" ] && { echo "$dir/$name"; return 0; }
  done
  return 1
}
copy_needed() {
  local file=$1 name path runpath
  runpath=$(aarch64-linux-gnu-objdump -p "$file" | awk '/RUNPATH|RPATH/ {print $2}' | tr ':' ' ')
  for name in $(aarch64-linux-gnu-objdump -p "$file" | awk '/NEEDED/ {print $2}'); do
    # shellcheck disable=SC2086
    path=$(find_library "$name" $runpath) || { echo "missing arm64 library $name"; exit 1; }
    [ -e "$root$path" ] && continue
    install -D -m 755 "$(readlink -f "$path")" "$root$path"
    copy_needed "$path"
  done
}
install -D -m 755 "$program" "$root/bin/lumiglow"
aarch64-linux-gnu-strip --strip-debug "$root/bin/lumiglow" 2>/dev/null || true
copy_needed "$program"
# The parallel-port library is opened with dlopen, so no NEEDED entry names it.
ieee1284=$(find_library libieee1284.so.3) ||
  skip "the arm64 libieee1284-3 is not installed (scripts/build-arm64.sh --setup)"
install -D -m 755 "$(readlink -f "$ieee1284")" "$root$ieee1284"
copy_needed "$ieee1284"
install -D -m 755 "$(readlink -f /lib/ld-linux-aarch64.so.1)" "$root/lib/ld-linux-aarch64.so.1"
mkdir -p "$root/share/lumiglow"
cp "$source"/assets/effect.sdu "$source"/assets/*.lng "$root/share/lumiglow/"

initramfs=$cache/initramfs.cpio.gz
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$initramfs"
rm -rf "$root"
trap 'rm -f "$initramfs"' EXIT

status=0
start=$(date +%s)
timeout 300 qemu-system-aarch64 -M virt -cpu cortex-a53 -m 512 -smp 1 -display none \
  -monitor none -no-reboot -kernel "$vmlinuz" -initrd "$initramfs" \
  -append "console=ttyAMA0 quiet panic=-1" -serial "file:$out/console.log" \
  -trace 'pl061_write' -trace 'pl061_set_output' -D "$out/pl061.log" || status=$?
echo "guest ran $(($(date +%s) - start)) s" >"$out/boot-time"
[ "$status" -eq 0 ] || { cat "$out/console.log"; echo "qemu ended with status $status"; exit 1; }
# The guest prints its results between two marks on the console.
tr -d '\r' <"$out/console.log" | sed -n '/^rig-results-begin$/,/^rig-results-end$/p' | sed '1d;$d' |
  base64 -d | tar -C "$out" -xzf - ||
  { cat "$out/console.log"; echo "no results from the guest"; exit 1; }
grep "^rig:" "$out/console.log" || true
