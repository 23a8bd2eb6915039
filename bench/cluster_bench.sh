#!/usr/bin/env bash
# One scripted run, side by side on loopback:
#   1. "/score/dailyrank" with BENCH_CONNECTIONS (10 000) concurrent keep-alive connections
#      against (a) one critter-server on SQLite, (b) the cluster of scripts/cluster through
#      nginx, and (c) nginx serving a static JSON file of the same size;
#   2. durable "/score/createupdate" on PostgreSQL and rank latency in Redis with 1 000 and
#      1 000 000 players that day (bench_store_load);
#   3. board listings and positions in Redis with 1 000 and 1 000 000 players, and durable
#      statistic posts on PostgreSQL (bench_leaderboard).
# usage: bench/cluster_bench.sh [BUILD_DIR]   (default build/release; build critter-server,
#        bench_store_load and bench_leaderboard there first). Every server it starts is stopped when it ends.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
SERVER="$BUILD/server/critter-server"
STORE_BENCH="$BUILD/bench/bench_store_load"
BOARD_BENCH="$BUILD/bench/bench_leaderboard"
CONNECTIONS="${BENCH_CONNECTIONS:-10000}"
DURATION="${BENCH_DURATION:-15s}"
WRK_THREADS="${BENCH_WRK_THREADS:-6}"
for tool in "$SERVER" "$STORE_BENCH" "$BOARD_BENCH"; do
  [ -x "$tool" ] || { echo "missing $tool: cmake --build --preset release --target critter-server bench_store_load bench_leaderboard" >&2; exit 1; }
done
command -v wrk > /dev/null || { echo "wrk is missing (scripts/install-deps)" >&2; exit 1; }

WORK="$(mktemp -d /tmp/critter-bench-XXXXXX)"
chmod 711 "$WORK"  # PostgreSQL runs as its own user and passes through here
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
export CLUSTER_DIR="$WORK/cluster" CLUSTER_PORT="$(free_port)" CLUSTER_CONFIG="$WORK/server.json" CRITTER_SERVER="$SERVER"
SQLITE_PORT="$(free_port)"
SQLITE_PID=""
cleanup() {
  [ -n "$SQLITE_PID" ] && kill "$SQLITE_PID" 2> /dev/null && wait "$SQLITE_PID" 2> /dev/null || true
  "$ROOT/scripts/cluster" down > /dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

KEY="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["scorePayloadKeyText"])' "$ROOT/config/server.json")"
cat > "$WORK/server.json" <<JSON
{"scorePayloadKeyText":"$KEY","accessLog":false,"maxConnections":30000,"idleTimeoutSeconds":120,"eventThreads":8}
JSON

echo "== starting the cluster and a SQLite instance"
"$ROOT/scripts/cluster" up
mkdir -p "$WORK/sqlite"
"$SERVER" --listen "127.0.0.1:$SQLITE_PORT" --db "sqlite:$WORK/sqlite/scores.db" --config "$WORK/server.json" \
  > "$WORK/sqlite/out.log" 2>&1 &
SQLITE_PID=$!
for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$SQLITE_PORT/healthz" > /dev/null && break; sleep 0.1; done

RANK_PATH="/score/dailyrank?height=120&count=3&mode=normal&zoid=benchPlayer1"
# The static file holds exactly the bytes the rank route answers.
curl -sf "http://127.0.0.1:$SQLITE_PORT$RANK_PATH" > "$CLUSTER_DIR/nginx/static/dailyrank.json"
echo "reply size: $(wc -c < "$CLUSTER_DIR/nginx/static/dailyrank.json") bytes"

run_wrk() {
  local name=$1 url=$2
  echo
  echo "== $name: $CONNECTIONS keep-alive connections, $DURATION"
  wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "$DURATION" --timeout 5s --latency "$url" | tee "$WORK/$name.txt" |
    grep -E "Requests/sec|Socket errors|Non-2xx|requests in|^ +(50|90|99)%"
  grep -q "Socket errors" "$WORK/$name.txt" || echo "    no socket errors, no timeouts"
}
run_wrk "a-sqlite-instance" "http://127.0.0.1:$SQLITE_PORT$RANK_PATH"
run_wrk "b-cluster-via-nginx" "http://127.0.0.1:$CLUSTER_PORT$RANK_PATH"
run_wrk "c-nginx-static" "http://127.0.0.1:$CLUSTER_PORT/static/dailyrank.json"

rate() { grep "Requests/sec" "$WORK/$1.txt" | awk '{print $2}'; }
echo
echo "== throughput of (a) against (c): $(python3 -c "print(round($(rate a-sqlite-instance) / $(rate c-nginx-static), 2))")x"

echo
echo "== stores: createupdate on PostgreSQL, rank latency in Redis"
source "$CLUSTER_DIR/ports.env"
PSQL="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/psql"
"$PSQL" -q "postgresql://critter@127.0.0.1:$PG_PORT/postgres" -c "CREATE DATABASE bench"
CRITTER_BENCH_POSTGRES="postgresql://critter@127.0.0.1:$PG_PORT/bench" CRITTER_BENCH_REDIS="127.0.0.1:$REDIS_PORT" \
  "$STORE_BENCH" --benchmark_counters_tabular=true

echo
echo "== boards in Redis: listings and positions with 1 000 and 1 000 000 players; durable statistic posts on PostgreSQL"
"$PSQL" -q "postgresql://critter@127.0.0.1:$PG_PORT/postgres" -c "CREATE DATABASE boardbench"
CRITTER_BENCH_REDIS="127.0.0.1:$REDIS_PORT" CRITTER_BENCH_POSTGRES="postgresql://critter@127.0.0.1:$PG_PORT/boardbench" \
  "$BOARD_BENCH" --benchmark_filter='Redis|DurablePostsPostgres' --benchmark_counters_tabular=true
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
