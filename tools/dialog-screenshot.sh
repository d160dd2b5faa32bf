#!/usr/bin/env bash
# Takes the README's picture of the settings dialog as a new user sees it: the built
# program without a settings file on a virtual X server, the dialog window alone.
#
#   tools/dialog-screenshot.sh [path/to/dualclock] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

exe=${1:-build/dualclock}
out=${2:-docs/dialog.png}
size=640x480
title='^Bildschirmschoner-Einstellungen$'

source tools/xvfb.sh
require "$exe" Xvfb xdotool import

start_x dialog
export DISPLAY=$display

# Its own folder, so that no settings file of the build is read.
mkdir "$work/dialog"
cp "$exe" "$work/dialog/dualclock"
(
  cd "$work/dialog"
  QT_QPA_PLATFORM=xcb exec ./dualclock /c
) >"$work/dialog.log" 2>&1 &
pids+=($!)

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1) && [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] ||
  { echo "dialog-screenshot.sh: the dialog showed no window" >&2; cat "$work/dialog.log" >&2; exit 1; }
sleep 1  # laid out and painted

mkdir -p "$(dirname "$out")"
import -window "$window" "png:$out"
echo "$out"
