#!/usr/bin/env bash
# Installs this build tree's two packages on the machine, checks them where they landed and
# purges them again. It changes the system, so it runs only when asked:
#   CRITTER_TEST_INSTALL_PACKAGES=1 (as root, or with sudo). Usage: installed_packages_run.sh BUILD_DIR
set -euo pipefail
if [ "${CRITTER_TEST_INSTALL_PACKAGES:-}" != "1" ]; then
  echo "skipped: set CRITTER_TEST_INSTALL_PACKAGES=1 to install the packages on this machine"
  exit 77
fi
build=$(cd "$1" && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
work=$(mktemp -d)
chmod 755 "$work"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then $SUDO kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -q critterstack critter-server >/dev/null 2>&1 || true
  $SUDO rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "$work"/out/critterstack_*.deb "$work"/out/critter-server_*.deb \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
version=$(dpkg-query -W -f='${Version}' critter-server)

[ "$(/usr/bin/critter-server --version)" = "critter-server $version" ] || fail "server --version"
getent passwd critter-server >/dev/null || fail "no critter-server system user"
[ "$(stat -c '%U:%G %a' /etc/critter-server/server.json)" = "root:critter-server 640" ] ||
  fail "server.json is $(stat -c '%U:%G %a' /etc/critter-server/server.json)"
if $SUDO runuser -u nobody -- cat /etc/critter-server/server.json >/dev/null 2>&1; then
  fail "another user can read the server's configuration"
fi
systemd-analyze verify /lib/systemd/system/critter-server.service >/dev/null 2>&1 || [ ! -d /run/systemd/system ] ||
  fail "the unit does not verify"

# The service user reads its configuration and serves.
mkdir -p "$work/state" && $SUDO chown critter-server: "$work/state"
$SUDO runuser -u critter-server -- /usr/bin/critter-server --listen 127.0.0.1:0 --db "sqlite:$work/state/scores.db" \
  >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^listening on //p' "$work/server.out")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$work/server.err"; fail "server did not start"; }
curl -fsS "$url/healthz" >/dev/null || fail "health check"

# The installed game, from the menu's command, with its data from /usr/share.
grep -q '^Exec=critterstack$' /usr/share/applications/critterstack.desktop || fail "desktop entry"
mkdir -p "$work/home"
HOME="$work/home" PATH="/usr/games:$PATH" critterstack --headless --autoplay 1 --seed 7 --data-dir "$work/data" \
  >"$work/game.out" 2>"$work/game.err" || { cat "$work/game.err"; fail "game"; }
grep -q '"count"' "$work/game.out" || fail "no game result"
echo "ok: $version installed, checked and purged"
