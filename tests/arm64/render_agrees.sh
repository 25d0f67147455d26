#!/usr/bin/env bash
# The same offline render on the amd64 program and, under qemu's user-mode
# emulator, the arm64 one: every cycle's channel states must be equal and the
# band values equal within float rounding. Prints the cycles compared, the
# differences and the CPU time of each render.
#
# render_agrees.sh AMD64_PROGRAM ARM64_PROGRAM OUT_DIR [CYCLES]
# Exit 77 with the reason where the emulator or the arm64 program is missing.
set -euo pipefail
amd64=$1 arm64=$2 out=$3 cycles=${4:-2000}

skip() {
  echo "$*"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
command -v qemu-aarch64-static >/dev/null || skip "qemu-aarch64-static is not installed (package qemu-user-static)"
[ -x "$arm64" ] || skip "no arm64 program at $arm64 (scripts/build-arm64.sh --tests)"

rm -rf "$out" && mkdir -p "$out/data-amd64" "$out/data-arm64"
render() {
  local name=$1
  shift
  TIMEFORMAT="%U %S"
  { time "$@" --headless --offline --input demo --cycles "$cycles" --mode 2 \
      --data-dir "$out/data-$name" --trace "$out/$name.csv" >"$out/$name.log" 2>&1; } 2>"$out/$name.time"
}
render amd64 "$amd64"
render arm64 qemu-aarch64-static "$arm64"

# Columns: cycle, t_ms, input_level, total, ch1..ch18, band1..band18.
awk -F, -v report="$out/report.txt" '
  NR == FNR { if (FNR > 1) amd[FNR] = $0; rows = FNR; next }
  FNR == 1 { next }
  {
    compared++
    split(amd[FNR], a, ",")
    for (i = 5; i <= 22; i++) if (a[i] != $i) channel_diffs++
    for (i = 23; i <= 40; i++) {
      d = a[i] - $i; if (d < 0) d = -d
      scale = a[i] < 0 ? -a[i] : a[i]; if (scale < 1) scale = 1
      if (d / scale > band_max) band_max = d / scale
      if (d / scale > 1e-4) band_diffs++
    }
  }
  END {
    if (FNR != rows) { printf "rows differ: amd64 %d, arm64 %d\n", rows, FNR > report; exit 1 }
    printf "cycles compared %d, channel states differing %d, bands beyond 1e-4 %d, largest band difference %.3g (relative)\n",
      compared, channel_diffs, band_diffs, band_max > report
    exit (compared == 0 || channel_diffs > 0 || band_diffs > 0)
  }' "$out/amd64.csv" "$out/arm64.csv" || { cat "$out/report.txt"; exit 1; }
read -r amd_user amd_sys <"$out/amd64.time"
read -r arm_user arm_sys <"$out/arm64.time"
awk -v a="$amd_user" -v b="$amd_sys" -v c="$arm_user" -v d="$arm_sys" 'BEGIN {
  printf "CPU of the render: amd64 %.2f s, arm64 under qemu %.2f s, ratio %.1f\n", a + b, c + d,
    (a + b > 0) ? (c + d) / (a + b) : 0 }' >>"$out/report.txt"
cat "$out/report.txt"
