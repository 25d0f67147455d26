#!/usr/bin/env bash
# Every speed figure in one run: the live sound path (latency, the capture
# thread's CPU beside the worker's, the instance beside cava: scripts/bench-capture.sh,
# which also builds), then the engine cycle beside the bare transform, the long
# render beside the engine alone, the start-up times and the output delay's timing.
# Takes about five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bench-capture.sh "$@"
build/bench/lumiglow_bench
