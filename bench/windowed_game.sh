#!/usr/bin/env bash
# Frame budget of the real windowed game under Xvfb at the desktop profile's size (1080 x 2340):
# a recorded game of about 25 drops replayed, and a bot game, each with the renderer SDL picks and
# with SDL's software renderer. Every run writes --frame-stats CSV and prints its summary (median,
# p99, worst, frames over 16.7 and 20 ms, and the game thread's own processor time per frame), the
# slowest part of the frame, its peak memory and the CPU it used. A frame over 20 ms whose
# processor time stayed under it waited (for the X server, or for a processor on a busy machine).
# Usage: bench/windowed_game.sh [path/to/critterstack] [recording] [bot seed]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-build/bench/critterstack}
recording=${2:-$here/recordings/tower25.json}
seed=${3:-11}
out=${CRITTER_BENCH_OUT:-$(mktemp -d)}
mkdir -p "$out"
# The window is 90 % of the display's height: a 2600-pixel-high screen gives a 2340-pixel window.
screen="-screen 0 1200x2600x24"

run() {
  local name=$1
  shift
  rm -rf "$out/$name.data"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "$screen" /usr/bin/time -f "time %e s, cpu %P, peak RSS %M KB" \
    "$bin" --data-dir "$out/$name.data" --frame-stats "$out/$name.csv" "$@" >"$out/$name.out" 2>"$out/$name.err" || {
    echo "$name: failed"; cat "$out/$name.err"; return 1; }
  echo "== $name ($(sed -n 's/^renderer: //p' "$out/$name.err"))"
  grep -E '^frame stats:|^time ' "$out/$name.err"
  awk -F, 'NR > 1 { for (i = 2; i <= 6; i++) { s[i] += $i; if ($i > m[i]) m[i] = $i } }
    END { split("input step build draw present", n, " ");
      printf "  per part, total and worst ms:"; for (i = 2; i <= 6; i++) printf " %s %.0f/%.1f", n[i-1], s[i], m[i]; print "" }' \
    "$out/$name.csv"
  awk -F, 'NR > 1 && $7 > 20 { slow++; if ($8 <= 20) waited++ }
    END { printf "  frames over 20 ms: %d, of which the game thread worked under 20 ms: %d\n", slow, waited }' \
    "$out/$name.csv"
}

run replay-sdl --replay "$recording"
run replay-software --replay "$recording" --software-renderer
run bot-sdl --autoplay 1 --seed "$seed"
run bot-software --autoplay 1 --seed "$seed" --software-renderer
echo "CSV files in $out"
