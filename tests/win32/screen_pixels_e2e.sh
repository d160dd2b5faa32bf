#!/usr/bin/env bash
# The Windows saver under wine on screens larger than 800 x 600 draws its picture at the
# screen's pixels, not an 800 x 600 one stretched: with the clock frozen and a known caption,
# the laid-out rectangle of a screenshot is, pixel for pixel, the picture the probe draws
# at that size the way dualclock.scr does (GDI's canvas, the same wine).
# screen_pixels_e2e.sh WINE_RUN PREFIX SCR PROBE SHOTS
set -euo pipefail
wine_run=$1 prefix=$2 scr=$3 probe=$4 shots=$5

# shellcheck source=tests/win32/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
mkdir -p "$shots"
rm -f "$shots"/screen_pixels_*.png # a shot of an earlier run would mislead

# 00:30:00 UTC on 1 January 2026, offsets 3 and -5: the faces show 03:30 and 19:30.
epoch=1767227400
settings=$'E2E TEST\r\n3\r\n-5\r\n'

# SCREEN PICTURE LEFT: both screens are 16:9, so the 4:3 picture fills their height.
for screen in "1920x1080 1440x1080 240" "3840x2160 2880x2160 480"; do
  read -r size picture left <<<"$screen"
  wine_desktop "$prefix" "$size"
  wine_desktop_window_manager
  folder="$work/saver-$size"
  mkdir -p "$folder"
  cp "$scr" "$folder/dualclock.scr"
  printf '%s' "$settings" >"$folder/dualclock.in1.ini"

  WINE_RUN_DISPLAY=$display TZ=UTC timeout 120 "$wine_run" "$prefix" "$probe" \
    "${picture%x*}" "${picture#*x}" "$epoch" "$folder/dualclock.in1.ini" "$work/expected.ppm" \
    >>"$work/wine.log" 2>&1 || fail "$size: the probe drew no picture: $(tail -n5 "$work/wine.log")"

  WINE_RUN_DISPLAY=$display TZ=UTC DUALCLOCK_TEST_EPOCH=$epoch \
    "$wine_run" "$prefix" "$folder/dualclock.scr" /s >>"$work/wine.log" 2>&1 &
  saver_pid=$!
  pids+=("$saver_pid")

  # The first ticks may still be on their way: screenshots until the picture matches, for
  # at most about 30 seconds.
  differing=unknown
  for _ in $(seq 60); do
    if import -window root "$work/now.png" 2>/dev/null; then
      convert "$work/now.png" -crop "$picture+$left+0" +repage "$work/laid-out.png"
      differing=$(compare -metric AE "$work/laid-out.png" "$work/expected.ppm" null: 2>&1) || true
      [[ $differing == 0 ]] && break
    fi
    sleep 0.5
  done
  cp "$work/now.png" "$shots/screen_pixels_$size.png" 2>/dev/null || true
  if [[ $differing != 0 ]]; then
    convert "$work/expected.ppm" "$shots/screen_pixels_${size}_expected.png" || true
    fail "$size: the screen's $picture at $left,0 is not the picture drawn at that size:" \
      "$differing pixels differ (see $shots/screen_pixels_$size*.png)"
  fi
  kill -0 "$saver_pid" 2>/dev/null || fail "$size: the saver ended by itself"

  xdotool key space
  for _ in $(seq 100); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver_pid" 2>/dev/null && fail "$size: a key did not end the saver"
  status=0
  wait "$saver_pid" || status=$?
  ((status == 0)) || fail "$size: status $status after a key"
  echo "$size: the picture is drawn at $picture, pixel for pixel"
done
