#!/usr/bin/env bash
# The settings dialog with a caption of a given size: the time until its window is up,
# the time from Enter until the program has ended, the resident memory at its peak, and
# whether the caption was saved byte for byte. Not a test: it prints figures.
#
#   bench/dialog.sh [path/to/dualclock] [caption MB ...]
set -euo pipefail

exe=$(realpath "${1:-build/dualclock}")
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(0 10 60)
size=800x600

source "$(dirname "$0")/../tools/xvfb.sh"
require "$exe" Xvfb xdotool /usr/bin/time
start_x dialog
chmod 700 "$work"
cp "$exe" "$work/dualclock"

printf '%-12s %10s %10s %12s %s\n' "caption MB" "open (s)" "close (s)" "peak RSS MB" "saved whole"
for mb in "${sizes[@]}"; do
  settings=$work/dualclock.in1.ini
  { head -c $((mb * 1000000)) /dev/zero | tr '\0' 'W'; printf '\r\n1\r\n2\r\n'; } >"$settings"
  cp "$settings" "$work/expected"
  t0=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb LANGUAGE=de /usr/bin/time -f %M -o "$work/rss" \
    "$work/dualclock" /c >"$work/out" 2>&1 &
  dialog=$!
  pids+=("$dialog")
  window=
  for _ in $(seq 600); do
    window=$(DISPLAY=$display xdotool search --name '^Bildschirmschoner-Einstellungen$' 2>/dev/null |
      head -n1) || true
    [[ -n $window ]] && break
    sleep 0.05
  done
  [[ -n $window ]] || { echo "$0: no dialog window" >&2; exit 1; }
  t1=$(date +%s%N)
  sleep 0.5
  DISPLAY=$display xdotool windowfocus --sync "$window"
  t2=$(date +%s%N)
  DISPLAY=$display xdotool key Return
  for _ in $(seq 1200); do kill -0 "$dialog" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$dialog" 2>/dev/null; then echo "$0: the dialog did not end" >&2; exit 1; fi
  t3=$(date +%s%N)
  wait "$dialog" || true
  peak=$(($(tail -n1 "$work/rss") / 1024))
  whole=no
  cmp -s "$settings" "$work/expected" && whole=yes
  printf '%-12s %10.2f %10.2f %12s %s\n' "$mb" "$(((t1 - t0) / 1000000))e-3" \
    "$(((t3 - t2) / 1000000))e-3" "$peak" "$whole"
done
