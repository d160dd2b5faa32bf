#!/usr/bin/env bash
# CPU and memory of the running saver on a 1920 x 1080 virtual X server, next to xclock
# ticking once a second as a reference. Not a test: it prints figures.
#
#   bench/cpu.sh [path/to/dualclock] [measured seconds]
#
# CPU time comes from /proc/PID/task/*/schedstat (nanoseconds), for the client and for the
# X server, per second of wall time; memory is the saver's resident set (VmRSS).
set -euo pipefail

exe=${1:-build/dualclock}
seconds=${2:-20}
warmup=3
size=1920x1080

source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
require "$exe" Xvfb xclock

start_x saver
start_saver saver
read -r saver_ms saver_x_ms _ saver_rss < <(measure "$saver" "$xpid")
kill "$saver" "$xpid" 2>/dev/null || true
wait "$saver" 2>/dev/null || true

start_x xclock
DISPLAY=$display xclock -analog -update 1 -geometry ${size}+0+0 >"$work/xclock.log" 2>&1 &
xclock=$!
pids+=("$xclock")
read -r xclock_ms xclock_x_ms _ xclock_rss < <(measure "$xclock" "$xpid")

printf '%s, %s s measured after %s s warm-up; CPU in ms per second of wall time\n' \
  "$size" "$seconds" "$warmup"
printf '%-22s %12s %12s\n' "" "dualclock /S" "xclock"
printf '%-22s %12.3f %12.3f\n' "client CPU" "$saver_ms" "$xclock_ms"
printf '%-22s %12.3f %12.3f\n' "X server CPU" "$saver_x_ms" "$xclock_x_ms"
printf '%-22s %12.3f %12.3f\n' "together" \
  "$(awk -v a="$saver_ms" -v b="$saver_x_ms" 'BEGIN { print a + b }')" \
  "$(awk -v a="$xclock_ms" -v b="$xclock_x_ms" 'BEGIN { print a + b }')"
printf '%-22s %12.1f %12.1f\n' "resident memory (MB)" \
  "$(awk -v r="$saver_rss" 'BEGIN { print r / 1024 }')" \
  "$(awk -v r="$xclock_rss" 'BEGIN { print r / 1024 }')"
