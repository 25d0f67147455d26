#!/bin/sh
# Runs the program as an ordinary user ("rig", in the group video) with the
# device permissions a desktop gives that user: the lamps' udev rule is
# applied as udevd would (its RUN commands), and the controller's node is
# handed over as logind does for the uaccess tag (there with an ACL).
#
# as_desktop_user.sh OUT PROGRAM-ARGUMENTS...
out=$1
shift
for led in /sys/class/leds/*; do
  udevadm test --action=add "$led" 2>/dev/null | sed -n "s/^run: '\(.*\)'$/\1/p" |
    while read -r command; do $command; done
done
chown rig /dev/hidraw*
ls -l /sys/class/leds/*/brightness /dev/hidraw* >"$out/permissions.txt" 2>&1
exec su -s /bin/sh rig -c 'XDG_RUNTIME_DIR=/run/user/1000 HOME=/home/rig exec /bin/lumiglow "$@"' -- lumiglow "$@"
