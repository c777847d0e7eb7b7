#!/usr/bin/env bash
# Plays the real window (SDL + OpenGL, not the offscreen path) on a virtual X display: starts the
# game on a fresh data folder, waits for the level, then for each X,Y argument clicks there with
# the mouse and saves an F12 screenshot. The pictures end up in OUT (default /tmp/mintline-window).
# Usage: scripts/window-try.sh [-o OUT] [X,Y ...]      e.g. scripts/window-try.sh 220,1175 220,1175
set -euo pipefail
cd "$(dirname "$0")/.."
out=/tmp/mintline-window
if [ "${1:-}" = -o ]; then out=$2; shift 2; fi
bash scripts/deps.sh window
bash scripts/build.sh mintline >/dev/null

data=$(mktemp -d)
mkdir -p "$out"
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 720x1280x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
sleep 1
build/mintline --windowed 720x1280 --data-dir "$data" >"$out/game.log" 2>&1 &
game=$!
sleep 6
shot() {
  xdotool key F12
  sleep 0.7
}
shot
for at in "$@"; do
  xdotool mousemove "${at%,*}" "${at#*,}" click 1
  sleep 1.5
  shot
done
xdotool key Escape || true
sleep 1
find "$data" -name '*.png' -exec cp {} "$out"/ \;
ls "$out"/*.png
