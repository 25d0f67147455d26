#!/usr/bin/env bash
# Boots a Debian kernel under qemu with a small initramfs holding the program
# just built, the libraries it loads and the guest-side helpers, runs the
# device cases in the guest (guest/init.sh) and unpacks their results for the
# checks of test_rig.
#
# boot_guest.sh CACHE_DIR OUT_DIR PROGRAM HELPER_DIR SOURCE_DIR
# Exit 77 with the reason in OUT_DIR/skip where qemu cannot run here.
set -euo pipefail
cache=$1 out=$2 program=$3 helpers=$4 source=$5
rig=$source/tests/rig

rm -rf "$out"
mkdir -p "$out" "$cache"
skip() {
  echo "$*" | tee "$out/skip"
  exit 77
}

command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed (package qemu-system-x86)"
command -v cpio >/dev/null || skip "cpio is not installed"
busybox=$(command -v busybox || true)
if [ -z "$busybox" ] || ldd "$busybox" >/dev/null 2>&1; then
  skip "no static busybox (package busybox-static)"
fi

# A Debian package unpacked into the cache, fetched once; only the paths
# given (patterns under its root) are kept.
unpacked_package() {
  local package=$1 folder=$cache/$1 keep
  shift
  if [ ! -f "$folder/.complete" ]; then
    rm -rf "$folder" && mkdir -p "$folder/root"
    (cd "$folder" && apt-get download "$package" >download.log 2>&1) || return 1
    dpkg -x "$folder"/*.deb "$folder/unpacked" || return 1
    for keep in "$@"; do
      (cd "$folder/unpacked" && cp -r --parents $keep "$folder/root/") || return 1
    done
    rm -rf "$folder"/*.deb "$folder/unpacked" && touch "$folder/.complete"
  fi
  echo "$folder/root"
}

kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
  awk '/Depends: linux-image-/ && !found {print $2; found = 1}')
[ -n "$kernel_package" ] ||
  skip "apt-cache names no kernel package for linux-image-amd64 (no package lists: apt-get update)"
# The kernel and the driver folders the cases take their modules from (a
# module from another folder needs the cache cleared once).
kernel_root=$(unpacked_package "$kernel_package" 'boot/vmlinuz-*' \
  'lib/modules/*/kernel/drivers/hid' 'lib/modules/*/kernel/drivers/parport' \
  'lib/modules/*/kernel/drivers/char' 'lib/modules/*/kernel/drivers/usb' \
  'lib/modules/*/kernel/fs/configfs') || skip "cannot download $kernel_package"
vmlinuz=$(echo "$kernel_root"/boot/vmlinuz-*)
modules=$(echo "$kernel_root"/lib/modules/*)

# The guest's root: busybox, the drivers the cases load, the program with
# every library it links or opens, the helpers and the udev rule.
root=$cache/initramfs-root
rm -rf "$root"
mkdir -p "$root"/{bin,sbin,etc,proc,sys,dev,tmp,run,rig,lib64}
cp "$busybox" "$root/bin/busybox"
for applet in $("$busybox" --list); do
  [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
done
cp "$rig/guest/init.sh" "$root/init"
chmod 755 "$root/init"
# The drivers are the modules init.sh names in its load lines.
for module in $(grep -o '\(drivers\|fs\)/[A-Za-z0-9_/-]*' "$rig/guest/init.sh" | sort -u); do
  [ -f "$modules/kernel/$module.ko" ] || continue
  mkdir -p "$root/lib/modules/${modules##*/}/kernel/$(dirname "$module")"
  cp "$modules/kernel/$module.ko" "$root/lib/modules/${modules##*/}/kernel/$module.ko"
done

# Copies a program and its libraries, each at the path the loader looks for.
copy_with_libraries() {
  local file=$1 target=$2 library
  install -D -m 755 "$file" "$root$target"
  for library in $(ldd "$file" | awk '/=> \// {print $3} /^\t\// {print $1}'); do
    [ -e "$root$library" ] || install -D -m 755 "$library" "$root$library"
  done
}
stripped=$cache/lumiglow.stripped
objcopy --strip-debug "$program" "$stripped"
copy_with_libraries "$stripped" /bin/lumiglow
# The parallel-port library is opened with dlopen, so ldd does not list it.
ieee1284=$(ldconfig -p | awk '/libieee1284\.so\.3 .*x86-64/ && !found {print $NF; found = 1}')
[ -n "$ieee1284" ] && copy_with_libraries "$ieee1284" "$ieee1284"
for helper in "$helpers"/*; do cp "$helper" "$root/rig/"; done
cp "$source/assets/udev/70-lumiglow.rules" "$source/assets/udev/71-lumiglow-leds.rules" "$root/rig/"
cp "$rig/guest/scenario" "$rig/guest/as_desktop_user.sh" "$root/rig/"
if udev_root=$(unpacked_package udev bin/udevadm); then
  copy_with_libraries "$udev_root/bin/udevadm" /bin/udevadm
else
  echo "cannot download the udev package for udevadm" >"$root/rig/udevadm-missing"
fi

initramfs=$cache/initramfs.cpio
(cd "$root" && find . | cpio -o -H newc --quiet) >"$initramfs"
rm -rf "$root"
trap 'rm -f "$initramfs"' EXIT

# The parallel port's register writes come out of qemu's trace; the results
# of the cases come back as a tar stream on the guest's second serial port.
status=0
timeout 170 qemu-system-x86_64 -accel tcg -m 512 -smp 1 -display none -monitor none -no-reboot \
  -kernel "$vmlinuz" -initrd "$initramfs" -append "console=ttyS0 panic=-1 quiet" \
  -serial "file:$out/console.log" -serial "file:$out/results.tar" -parallel null \
  -trace parallel_ioport_write -D "$out/parallel.log" || status=$?
[ "$status" -eq 0 ] || { cat "$out/console.log"; echo "qemu ended with status $status"; exit 1; }
tar -C "$out" -xf "$out/results.tar" || { cat "$out/console.log"; echo "no results from the guest"; exit 1; }
grep "^rig:" "$out/console.log" || true
