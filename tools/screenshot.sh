#!/usr/bin/env bash
# Takes the README's picture of the running saver: the built program on a 1920 x 1080
# virtual X server, its clock held at a fixed moment so that every shot looks the same.
#
#   tools/screenshot.sh [path/to/dualclock] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

exe=${1:-build/dualclock}
out=${2:-docs/saver-1920x1080.png}
size=1920x1080
moment="2026-01-01 10:08:30"

source tools/xvfb.sh
require "$exe" Xvfb xdotool import
faketime_lib=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n1 || true)

start_x screenshot
export DISPLAY=$display

mkdir "$work/saver"
cp "$exe" "$work/saver/dualclock"
(
  cd "$work/saver"
  if [[ -n $faketime_lib ]]; then
    export LD_PRELOAD=$faketime_lib FAKETIME=$moment FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC
  fi
  QT_QPA_PLATFORM=xcb exec ./dualclock /S
) >"$work/saver.log" 2>&1 &
pids+=($!)

for _ in $(seq 100); do
  if xdotool search --onlyvisible --name '^Hauptwin$' >/dev/null 2>&1; then break; fi
  sleep 0.1
done
xdotool search --onlyvisible --name '^Hauptwin$' >/dev/null ||
  { echo "screenshot.sh: the saver showed no window" >&2; cat "$work/saver.log" >&2; exit 1; }
sleep 1.5  # a few ticks: hands and caption drawn

mkdir -p "$(dirname "$out")"
import -window root "png:$out"
echo "$out"
