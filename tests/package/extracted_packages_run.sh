#!/usr/bin/env bash
# Packs this build tree's binaries, unpacks both .deb files into a temporary folder (no install)
# and runs them from there: the game plays one bot game headless with the data and default
# configuration it finds beside its own executable, and the server answers its health check with
# the configuration from the package's etc/. Usage: extracted_packages_run.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
root="$work/root"
mkdir -p "$root"
for deb in "$work"/out/critterstack_*.deb "$work"/out/critter-server_*.deb; do
  [ -f "$deb" ] || fail "missing package $deb"
  dpkg-deb -x "$deb" "$root"
done
version=$(dpkg-deb -f "$work"/out/critter-server_*.deb Version)

game="$root/usr/games/critterstack"
server="$root/usr/bin/critter-server"
[ -x "$game" ] || fail "no game binary in the package"
[ -x "$server" ] || fail "no server binary in the package"
[ "$("$server" --version)" = "critter-server $version" ] || fail "server --version: $("$server" --version)"
"$game" --version | grep -qx "critterstack $version" || fail "game --version: $("$game" --version)"

# The server, on a free loopback port, with the unpacked default configuration.
"$server" --listen 127.0.0.1:0 --db "sqlite:$work/state/scores.db" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^listening on //p' "$work/server.out")
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.err"; fail "server exited"; }
  sleep 0.1
done
[ -n "$url" ] || fail "server did not start"
[ "$(curl -fsS "$url/healthz")" != "" ] || fail "empty health answer"

# The game, pointed at that server through its unpacked default configuration.
config="$root/usr/share/critterstack/config/default.json"
sed -i "s|\"http://127.0.0.1:8787|\"$url|g" "$config"
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$game" --headless --autoplay 1 --seed 7 \
  --data-dir "$work/data" >"$work/game.out" 2>"$work/game.err" || { cat "$work/game.err"; fail "game exited with $?"; }
grep -q '"count"' "$work/game.out" || { cat "$work/game.out" "$work/game.err"; fail "no game result"; }
grep -q "/score/createupdate" "$work/server.err" ||
  fail "the game's result did not reach the unpacked server"
echo "ok: $version"
