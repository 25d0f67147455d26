#!/bin/sh
# The guest's first process: loads the drivers, runs each device case against
# the program under test, and hands the results to the host as a tar stream on
# the second serial port. Every case leaves its files in /out/CASE/, and a
# file "skip" there with the reason when it could not run.
export PATH=/bin:/sbin HOME=/root XDG_RUNTIME_DIR=/run/user LANG=C.UTF-8
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mount -t configfs configfs /sys/kernel/config 2>/dev/null
mkdir -p /run/user /root /out && chmod 700 /run/user

say() { echo "rig: $(cut -d" " -f1 /proc/uptime) s: $*"; }
# A case that hangs is ended, so the others' results still reach the host.
watchdog() { timeout -s KILL 60 "$@"; }

modules=/lib/modules/$(uname -r)/kernel
loaded=" "
load() {
  for module in "$@"; do
    case "$loaded" in *" $module "*) continue ;; esac
    insmod "$modules/$module.ko" || say "cannot load $module"
    loaded="$loaded$module "
  done
}

# The hidraw node (hidrawN) of the HID device with these numbers, once there.
wait_hidraw() {
  wanted=$(printf 'HID_ID=0003:%08X:%08X' "$1" "$2")
  for _ in $(seq 300); do
    for uevent in /sys/class/hidraw/*/device/uevent; do
      if grep -q "^$wanted" "$uevent" 2>/dev/null; then
        node=${uevent#/sys/class/hidraw/}
        echo "${node%%/*}"
        return 0
      fi
    done
    sleep 0.02
  done
  return 1
}

# A real USB device on the emulated host controller (dummy_hcd), with the HID
# function of the USB gadget framework: unlike a uhid device it has the USB
# parent whose idVendor and idProduct the udev rule looks for.
gadget=/sys/kernel/config/usb_gadget/rig
gadget_add() {
  mkdir -p $gadget/strings/0x409 $gadget/functions/hid.usb0 $gadget/configs/c.1 || return 1
  printf '0x%04x\n' "$1" >$gadget/idVendor
  printf '0x%04x\n' "$2" >$gadget/idProduct
  echo rig >$gadget/strings/0x409/product
  echo 1 >$gadget/functions/hid.usb0/report_length
  # The controller's report descriptor: one output report of one byte.
  printf '\006\000\377\011\001\241\001\025\000\046\377\000\165\010\225\001\011\001\221\002\300' \
    >$gadget/functions/hid.usb0/report_desc
  ln -s $gadget/functions/hid.usb0 $gadget/configs/c.1/
  ls /sys/class/udc | head -n 1 >$gadget/UDC
}
gadget_remove() {
  echo "" >$gadget/UDC
  rm -f $gadget/configs/c.1/hid.usb0
  rmdir $gadget/configs/c.1 $gadget/functions/hid.usb0 $gadget/strings/0x409 $gadget
}

# The program's data folder as a user would leave it: the controller's numbers,
# a pin map that is not the identity (a wrong bit order shows), the parallel
# port switched on, and a preset with its own brightness and step. Mode 2 sets
# every channel in every cycle with sound, so the port's weights (only the
# channels switched on in the cycle) agree with the trace's channel states.
# shellcheck source=/dev/null
. /rig/scenario
write_data_folder() {
  rm -rf /data && mkdir -p /data
  {
    echo "VID = $RIG_VID"
    echo "PID = $RIG_PID"
    pin=1
    for channel in $RIG_PIN_MAP; do
      echo "OUT$pin = $channel"
      pin=$((pin + 1))
    done
    echo "KEY_LED = $1"
    echo "LPT_LED = 1"
    echo "Preset = rig"
  } >/data/setting.dat
  printf 'Bright = %s\nStep = %s\nLevel = 35\nARU = 35\nEFFECT CMU = 2\nEFFECT SDU = 0\n' \
    "$RIG_BRIGHT" "$RIG_STEP" >/data/rig.patt
}

case_controller() {
  out=/out/controller
  mkdir -p $out
  load drivers/hid/hid drivers/hid/uhid drivers/hid/hid-generic drivers/parport/parport \
    drivers/parport/parport_pc drivers/char/ppdev
  write_data_folder 0
  cp /data/setting.dat $out/setting.dat
  cp /data/rig.patt $out/rig.patt
  # The host finds the program's port writes after this pattern.
  /rig/lpt_marker >$out/marker.txt 2>&1
  watchdog /rig/uhid_controller $out/usb.log "$RIG_VID" "$RIG_PID" "$RIG_UNPLUG_AFTER" "$RIG_GAP_MS" \
    /bin/lumiglow --headless --input demo --data-dir /data --cycles "$RIG_CYCLES" \
    --trace $out/trace.csv >$out/lamps.txt 2>$out/program.err
  echo $? >$out/helper.status
}

# The controller plugged in while the program is already running its cycles:
# once the trace's first block is written, a few seconds into the run.
case_late() {
  out=/out/late
  mkdir -p $out
  load drivers/hid/hid drivers/hid/uhid drivers/hid/hid-generic
  write_data_folder 0
  watchdog /rig/uhid_controller $out/usb.log "$RIG_VID" "$RIG_PID" 0 0 \
    --plug-when-written $out/trace.csv \
    /bin/lumiglow --headless --input demo --data-dir /data --cycles "$RIG_CYCLES" \
    --trace $out/trace.csv >$out/lamps.txt 2>$out/program.err
  echo $? >$out/helper.status
}

case_udev() {
  out=/out/udev
  mkdir -p $out
  if [ ! -x /bin/udevadm ]; then
    cat /rig/udevadm-missing >$out/skip 2>/dev/null || echo "no udevadm in the guest" >$out/skip
    return
  fi
  load drivers/hid/hid drivers/hid/hid-generic drivers/usb/common/usb-common \
    drivers/usb/core/usbcore drivers/usb/gadget/udc/udc-core drivers/usb/gadget/udc/dummy_hcd \
    fs/configfs/configfs drivers/usb/gadget/libcomposite drivers/usb/gadget/function/usb_f_hid \
    drivers/hid/usbhid/usbhid
  mount -t configfs configfs /sys/kernel/config 2>/dev/null
  mkdir -p /etc/udev/rules.d /run/udev
  cp /rig/70-lumiglow.rules /etc/udev/rules.d/
  # The controller, and one number off either way, which the rule must leave alone.
  for ids in "$RIG_VID $RIG_PID" "$RIG_VID $((RIG_PID + 1))" "$((RIG_VID + 1)) $RIG_PID"; do
    set -- $ids
    name=$(printf '%04x:%04x' "$1" "$2")
    if ! gadget_add "$1" "$2" 2>$out/$name.test || ! node=$(wait_hidraw "$1" "$2"); then
      echo "no hidraw node for the USB gadget $name" >>$out/$name.test
      gadget_remove 2>/dev/null
      continue
    fi
    echo "$node" >$out/$name.node
    # Each device on its own: udevadm test would otherwise read back the
    # tags an earlier device with the same node number left in the database.
    rm -rf /run/udev/data
    watchdog udevadm test --action=add "/sys/class/hidraw/$node" >$out/$name.test 2>&1
    gadget_remove
  done
  # The keyboard lamps' rule, against every LED of a boot keyboard (Num Lock,
  # Caps Lock, Scroll Lock, Compose, Kana) and of the emulated PS/2 one.
  load drivers/hid/uhid
  cp /rig/71-lumiglow-leds.rules /etc/udev/rules.d/
  # shellcheck disable=SC2016
  watchdog /rig/uhid_keyboard $out/keyboard.log /bin/sh -c 'for led in /sys/class/leds/*; do
      rm -rf /run/udev/data
      udevadm test --action=add "$led" >"$0/leds-${led##*/}.test" 2>&1
    done' $out
}

case_keyboard() {
  out=/out/keyboard
  mkdir -p $out
  load drivers/hid/hid drivers/hid/uhid drivers/hid/hid-generic
  write_data_folder 1
  # No X display: the lamps go through the LED class. The light controller is
  # there too: its pin bytes mark where each cycle's lamps were decided.
  watchdog env -u DISPLAY -u WAYLAND_DISPLAY /rig/uhid_keyboard $out/keyboard.log \
    /rig/uhid_controller $out/usb.log "$RIG_VID" "$RIG_PID" 0 0 /bin/lumiglow --headless --input demo --data-dir /data --cycles "$RIG_CYCLES" --keyboard \
    --trace $out/trace.csv >$out/lamps.txt 2>$out/program.err
  echo $? >$out/helper.status
}

# The same with the program run by an ordinary user at the seat.
case_keyboard_user() {
  out=/out/keyboard_user
  mkdir -p $out /etc/udev/rules.d /run/udev /home/rig /run/user/1000
  load drivers/hid/hid drivers/hid/uhid drivers/hid/hid-generic
  printf 'root:x:0:0::/root:/bin/sh\nrig:x:1000:1000::/home/rig:/bin/sh\n' >/etc/passwd
  printf 'root:x:0:\nvideo:x:44:rig\nrig:x:1000:\n' >/etc/group
  cp /rig/71-lumiglow-leds.rules /etc/udev/rules.d/
  write_data_folder 1
  chown -R rig:rig /data /home/rig /run/user/1000 $out
  chmod 700 /run/user/1000
  watchdog env -u DISPLAY -u WAYLAND_DISPLAY /rig/uhid_keyboard $out/keyboard.log \
    /rig/uhid_controller $out/usb.log "$RIG_VID" "$RIG_PID" 0 0 \
    /bin/sh /rig/as_desktop_user.sh $out --headless --input demo --data-dir /data \
    --cycles "$RIG_CYCLES" --keyboard --trace $out/trace.csv >$out/lamps.txt 2>$out/program.err
  echo $? >$out/helper.status
}

say "kernel $(uname -r) up"
for name in $RIG_CASES; do
  say "case $name"
  "case_$name"
done
dmesg >/out/dmesg.txt
say "done"
stty -F /dev/ttyS1 raw -echo 2>/dev/null
tar -C /out -cf /dev/ttyS1 .
sync
poweroff -f
