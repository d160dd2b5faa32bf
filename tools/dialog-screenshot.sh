#!/usr/bin/env bash
# Takes the README's pictures of the settings dialog as a new user sees it: the built
# program without a settings file on a virtual X server, the dialog window alone, in
# English (en) or German (de) as the user's locale asks.
#
#   tools/dialog-screenshot.sh [path/to/dualclock] [output.png] [en|de]
set -euo pipefail
cd "$(dirname "$0")/.."

exe=${1:-build/dualclock}
language=${3:-en}
out=${2:-docs/dialog-$language.png}
size=640x480
case "$language" in
  de) lang=de_DE.UTF-8 title='^Bildschirmschoner-Einstellungen$' ;;
  en) lang=en_US.UTF-8 title='^Screen Saver Settings$' ;;
  *)
    echo "dialog-screenshot.sh: no language $language (en or de)" >&2
    exit 2
    ;;
esac

source tools/xvfb.sh
require "$exe" Xvfb xdotool import

start_x dialog
export DISPLAY=$display

# Its own folder, so that no settings file of the build is read.
mkdir "$work/dialog"
cp "$exe" "$work/dialog/dualclock"
(
  cd "$work/dialog"
  LANG=$lang LANGUAGE='' LC_ALL='' LC_MESSAGES='' QT_QPA_PLATFORM=xcb exec ./dualclock /c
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
