#!/bin/sh
# The arm64 guest's first process: the program drives seven PL061 lines from
# the built-in music clip (line 3 is the virt machine's power key); then the
# kernel's view of the lines after the exit. The results go to the console
# as a base64 tar stream between two marks.
export PATH=/bin HOME=/tmp LANG=C.UTF-8 XDG_RUNTIME_DIR=/run
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
mount -t debugfs debugfs /sys/kernel/debug
mkdir -p /out/gpio
say() { echo "rig: $(cut -d" " -f1 /proc/uptime) s: $*"; }

say "chips: $(ls /dev | grep gpiochip)"
cat /sys/kernel/debug/gpio >/out/gpio/gpio-before.txt 2>&1
say "program starts"
timeout -s KILL 200 /bin/lumiglow --headless --input demo --cycles 60 --mode 2 \
  --data-dir /data --trace /out/gpio/trace.csv >/out/gpio/stdout.txt 2>/out/gpio/stderr.txt
echo "$?" >/out/gpio/exit-status
say "program ended with $(cat /out/gpio/exit-status)"
cat /sys/kernel/debug/gpio >/out/gpio/gpio-after.txt 2>&1
echo rig-results-begin
tar -C /out -czf - . | base64
echo rig-results-end
poweroff -f
