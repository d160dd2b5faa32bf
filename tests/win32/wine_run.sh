#!/bin/sh
# CTest's emulator for the Windows build: wine_run.sh PREFIX PROGRAM [ARGUMENT...]
# Runs PROGRAM under wine in the build's own prefix, made on first use, so that neither the
# developer's ~/.wine nor their display takes part.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No Gecko or Mono: wineboot would otherwise offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The unit tests are console programs, which need no display; an end-to-end test names the
# X server it started in WINE_RUN_DISPLAY.
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${WINE_RUN_DISPLAY:-}" ]; then export DISPLAY="$WINE_RUN_DISPLAY"; fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  # Tests start in parallel: one makes the prefix, the others wait for it.
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      rm -rf "$prefix"
      timeout 300 wineboot -i >/dev/null 2>&1
      timeout 60 wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
