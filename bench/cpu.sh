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

source "$(dirname "$0")/xlib.sh"
require "$exe" Xvfb xclock

# Measures client $1 and X server $2 over $seconds; prints "client_ms server_ms rss_kb".
measure() {
  local client=$1 server=$2 c0 s0 t0 c1 s1 t1 rss
  sleep "$warmup"
  kill -0 "$client" || { echo "cpu.sh: the client ended during the warm-up" >&2; exit 1; }
  t0=$(date +%s%N); c0=$(cpu_ns "$client"); s0=$(cpu_ns "$server")
  sleep "$seconds"
  t1=$(date +%s%N); c1=$(cpu_ns "$client"); s1=$(cpu_ns "$server")
  rss=$(rss_kb "$client")
  awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v r="$rss" \
    'BEGIN { printf "%.3f %.3f %d\n", c / t * 1000, s / t * 1000, r }'
}

start_x saver
start_saver saver
read -r saver_ms saver_x_ms saver_rss < <(measure "$saver" "$xpid")
kill "$saver" "$xpid" 2>/dev/null || true
wait "$saver" 2>/dev/null || true

start_x xclock
DISPLAY=$display xclock -analog -update 1 -geometry ${size}+0+0 >"$work/xclock.log" 2>&1 &
xclock=$!
pids+=("$xclock")
read -r xclock_ms xclock_x_ms xclock_rss < <(measure "$xclock" "$xpid")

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
