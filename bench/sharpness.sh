#!/usr/bin/env bash
# How sharp the saver's caption and dial numerals are on a large screen, against the same
# text drawn at that size. Not a test: it prints figures and keeps the screenshots.
#
#   bench/sharpness.sh [--size WxH] [--caption TEXT] [--out DIR] [--helper PATH]
#                      [path/to/dualclock]
#
# Runs the saver (/S) on a fresh Xvfb of the given size (default 3840x2160) with its clock
# held at 2026-01-01 10:08:30 UTC (libfaketime, hands clear of the twelves) and a settings
# file beside it holding the caption (default "Hallo Welt"), waits until its window is up
# and armed and two screenshots a second apart agree, and hands the screenshot to
# build/bench/sharpness (--helper), which prints per region (the caption, the 12 of each
# dial, a piece of each minute hand) the share of half-tone pixels among the ink pixels in
# the saver's picture and in a reference: the caption drawn by the FreeType canvas in
# Verdana at its points times the laid-out scale, white on the sky's colour; the 12 in
# DejaVu Sans Bold at 17 pixels (the artwork's numerals) times the scale, on the dial's
# colour; the hand as the canvas's aliased line, 2 pixels times the scale wide. The helper
# prints the exact definition. The screenshot and crops of the measured boxes go to DIR as PNG (default
# sharpness/WxH beside the program). The whole run ends after 90 s at the latest.
set -euo pipefail

exe=build/dualclock
size=3840x2160
caption="Hallo Welt"
out=
helper=
positional=()
while (($#)); do
  case $1 in
    --size | --caption | --out | --helper)
      (($# >= 2)) || { echo "$0: $1 needs a value" >&2; exit 2; }
      declare "${1#--}=$2"
      shift 2
      ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "$0: unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
exe=${positional[0]:-$exe}
[[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: size must be WxH, e.g. 3840x2160" >&2; exit 2; }
[[ -n $caption ]] || { echo "$0: the caption must not be empty" >&2; exit 2; }
out=${out:-$(dirname "$exe")/sharpness/$size}
if [[ -z $helper ]]; then
  helper=$(dirname "$exe")/bench/sharpness
  [[ -x $helper ]] || helper=$(dirname "$0")/../build/bench/sharpness
fi
moment="2026-01-01 10:08:30"
limit=90

source "$(dirname "$0")/../tools/xvfb.sh"
require "$exe" Xvfb xdotool xwd convert iconv
[[ -x $helper ]] || { echo "$0: no helper at $helper (build the bench target sharpness)" >&2; exit 1; }
faketime_lib=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n1 || true)
[[ -n $faketime_lib ]] || { echo "$0: libfaketime is missing (Debian: faketime)" >&2; exit 1; }

# The hard limit: the EXIT trap then ends every process started here.
trap 'exit 124' TERM
(
  trap 'kill "$nap" 2>/dev/null; exit 0' TERM
  sleep "$limit" &
  nap=$!
  wait "$nap"
  echo "$0: no result after $limit s" >&2
  kill -TERM $$
) &
pids+=($!)

# The settings file in Windows-1252 with CR LF: caption, LOCAL offset 0, UTC offset empty
# (Coordinated Universal Time). Beside the program, and in the user's folder should the
# program not take the folder it runs from as its own.
caption_bytes=$(printf '%s' "$caption" | iconv -f UTF-8 -t WINDOWS-1252) ||
  { echo "$0: the caption has characters Windows-1252 cannot hold" >&2; exit 2; }
mkdir -p "$work/saver" "$work/home" "$work/config/dualclock"
cp "$exe" "$work/saver/dualclock"
printf '%s\r\n0\r\n\r\n' "$caption_bytes" >"$work/saver/dualclock.in1.ini"
cp "$work/saver/dualclock.in1.ini" "$work/config/dualclock/"

start_x sharpness
(
  cd "$work/saver"
  export DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
  export LD_PRELOAD=$faketime_lib FAKETIME=$moment FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC
  exec ./dualclock /S
) >"$work/saver.log" 2>&1 &
saver=$!
pids+=("$saver")

for _ in $(seq 100); do
  if DISPLAY=$display xdotool search --onlyvisible --name '^Hauptwin$' >/dev/null 2>&1; then break; fi
  kill -0 "$saver" 2>/dev/null || break
  sleep 0.1
done
DISPLAY=$display xdotool search --onlyvisible --name '^Hauptwin$' >/dev/null 2>&1 ||
  { echo "$0: the saver showed no window" >&2; cat "$work/saver.log" >&2; exit 1; }
sleep 2  # five ticks of 300 ms arm it; the clock stands, so nothing moves after

shot() { DISPLAY=$display xwd -root -silent | convert xwd:- "ppm:$1"; }
shot "$work/a.ppm"
stable=0
for _ in $(seq 10); do
  sleep 1
  shot "$work/b.ppm"
  if cmp -s "$work/a.ppm" "$work/b.ppm"; then stable=1; break; fi
  mv "$work/b.ppm" "$work/a.ppm"
done
((stable)) || { echo "$0: the screen did not come to rest" >&2; exit 1; }
kill -0 "$saver" 2>/dev/null || { echo "$0: the saver ended" >&2; cat "$work/saver.log" >&2; exit 1; }

mkdir -p "$out"
convert "$work/a.ppm" "$out/screen.png"
printf 'caption: %s\n' "$caption"
"$helper" "$work/a.ppm" "$caption_bytes" "$work"
for crop in "$work"/*-*.ppm; do
  convert "$crop" "$out/$(basename "${crop%.ppm}").png"
done
echo "screenshot and crops: $out/"
