#!/usr/bin/env bash
# The systemd user unit: systemd-analyze accepts it (where it is installed),
# and its ExecStart line, run as systemd would run it, listens to what is
# playing until SIGTERM and then saves through the close path:
# packaging/unit_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
unit="$1/packaging/lumiglow-headless.service"
program="$(cd "$2" && pwd)/src/lumiglow"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_line" = "lumiglow --headless --input monitor" ] || {
  echo "unexpected ExecStart: $exec_line"
  exit 1
}
grep -qx 'Restart=on-failure' "$unit" || { echo "no Restart=on-failure"; exit 1; }
grep -qx 'WantedBy=default.target' "$unit" || { echo "not wanted by the session"; exit 1; }

# systemd resolves the bare name on its own search path; here it is the build's program.
if command -v systemd-analyze >/dev/null; then
  sed "s#^ExecStart=lumiglow#ExecStart=$program#" "$unit" >"$work/lumiglow-headless.service"
  systemd-analyze verify --man=no "$work/lumiglow-headless.service"
  echo "systemd-analyze verify: ok"
else
  echo "systemd-analyze is missing: the unit file is not verified"
fi

# The ExecStart line itself, with standard output thrown away as the unit says.
mkdir -p "$work/home"
read -r -a words <<<"$exec_line"
(cd / && exec env -u XDG_DATA_HOME HOME="$work/home" "$program" "${words[@]:1}" \
  >/dev/null 2>"$work/stderr") &
pid=$!
sleep 2
kill -0 "$pid" || { echo "the service ended by itself"; cat "$work/stderr"; exit 1; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
cat "$work/stderr"
[ "$status" -eq 0 ] || { echo "exit code $status after SIGTERM (systemd would restart it)"; exit 1; }
settings="$work/home/.local/share/lumiglow/setting.dat"
grep -q '^RS232 = ' "$settings" || { echo "SIGTERM did not save $settings"; exit 1; }
grep -q 'listening to what is playing\|слушаю то, что играет' "$work/stderr"
echo "the unit's ExecStart ran, said what it listens to, and saved on SIGTERM"
