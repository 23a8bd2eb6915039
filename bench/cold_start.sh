#!/usr/bin/env bash
# Cold start of the headless game to its first rendered frame, and its peak memory.
# The game reports when the frame is drawn (before the PNG encoder runs); the wall time of the whole
# run, PNG included, is given too. Usage: bench/cold_start.sh [path/to/critterstack] [runs]
set -euo pipefail
bin=${1:-build/release/critterstack}
runs=${2:-10}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for _ in $(seq "$runs"); do
  CRITTER_REPORT_FIRST_FRAME=1 /usr/bin/time -f "total %e %M" "$bin" --headless --data-dir "$data" \
    --quit-after 0 --screenshot "$data/frame.png" 2>&1 >/dev/null |
    awk '/first frame after/ { f=$4 } /^total/ { print f, $2*1000, $3 }'
done | sort -n | awk '{ f[NR]=$1; t[NR]=$2; if ($3 > m) m=$3 } END {
  printf "runs %d  first frame: median %.0f ms, worst %.0f ms  whole run: median %.0f ms  peak RSS %.1f MB\n",
    NR, f[int((NR+1)/2)], f[NR], t[int((NR+1)/2)], m/1024 }'
