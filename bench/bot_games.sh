#!/usr/bin/env bash
# How tall the bot builds: GAMES headless bot games per ground, game N seeded with N, each in a
# fresh data folder, at most JOBS processes at a time (the machine is shared). Prints per ground
# the median and best count and, from the bot's timing line on standard error, the time a drop
# plan takes on the worker, the game thread's copy of the tower for it, and how long a headless
# game waits for a plan (a windowed one never does).
# Every game's output stays in OUT/<ground>/<seed>.json and .err.
# Usage: bench/bot_games.sh [path/to/critterstack] [games] [jobs] [out folder] [grounds]
set -euo pipefail

game=${1:-build/release/critterstack}
games=${2:-100}
jobs=${3:-4}
out=${4:-$(mktemp -d)}
grounds=${5:-normal small}
[ -x "$game" ] || { echo "no game at $game (build the release preset first)" >&2; exit 2; }
(( jobs <= 4 )) || { echo "at most 4 processes at a time" >&2; exit 2; }

play_one() {  # game ground seed out
  local dir="$4/$2/data-$3" select=1
  [ "$2" = small ] && select=2
  rm -rf "$dir" && mkdir -p "$dir"
  printf '{"values":{"GroundModeSelect":{"t":"int","v":%d}},"version":1}\n' "$select" >"$dir/settings.json"
  "$1" --headless --autoplay 1 --seed "$3" --data-dir "$dir" >"$4/$2/$3.json" 2>"$4/$2/$3.err" || true
  rm -rf "$dir"
}
export -f play_one

for ground in $grounds; do
  mkdir -p "$out/$ground"
  start=$(date +%s)
  seq 1 "$games" | xargs -P "$jobs" -I{} bash -c 'play_one "$@"' _ "$game" "$ground" {} "$out"
  python3 - "$out/$ground" "$ground" "$(( $(date +%s) - start ))" <<'EOF'
import glob, json, os, statistics, sys
folder, ground, wall = sys.argv[1], sys.argv[2], sys.argv[3]
counts, drops = [], 0
t = {"plans": 0, "plan_ms_total": 0.0, "plan_ms_worst": 0.0, "copy_ms_total": 0.0, "copy_ms_worst": 0.0,
     "wait_ms_total": 0.0}
for path in glob.glob(os.path.join(folder, "*.json")):
    for line in open(path):
        if line.startswith('{"game"'):
            g = json.loads(line)
            counts.append(g["count"])
            drops += g["drops"]
    err = path[:-len(".json")] + ".err"
    for line in open(err) if os.path.exists(err) else []:
        if line.startswith("bot timing: "):
            for key, value in json.loads(line[len("bot timing: "):]).items():
                t[key] = max(t[key], value) if key.endswith("_worst") else t[key] + value
if not counts:
    sys.exit(f"{ground}: no game finished")
counts.sort()
print(f"{ground}: {len(counts)} games, median {statistics.median(counts):g}, best {counts[-1]}, "
      f"worst {counts[0]}, {drops} drops, {wall} s")
if t["plans"]:
    n = t["plans"]
    print(f"{ground}: a plan takes {t['plan_ms_total'] / n:.0f} ms on the worker (worst {t['plan_ms_worst']:.0f} ms); "
          f"the game thread copies the tower in {t['copy_ms_total'] / n:.2f} ms (worst {t['copy_ms_worst']:.1f} ms) "
          f"and, headless, waits {t['wait_ms_total'] / n:.0f} ms a plan for it")
EOF
done
