#!/usr/bin/env bash
# CPU, wake-ups and memory of the running saver on a 1920 x 1080 virtual X server, next to
# xclock ticking once a second as a reference. Not a test: it prints figures.
#
#   bench/cpu.sh [path/to/dualclock] [measured seconds] [pairs]
#
# Runs `pairs` (default 5) interleaved pairs, saver then xclock, each on a fresh X server,
# so that drift of the machine falls on both alike. Per run: CPU time of the client and of
# the X server from /proc/PID/task/*/schedstat, in ms per second of wall time; the ratio
# (saver + its X server) / (xclock + its X server); the saver's wake-ups per second
# (voluntary context switches of all its threads); its resident memory (VmRSS, at the end).
# Then the median of each column.
set -euo pipefail

exe=${1:-build/dualclock}
seconds=${2:-20}
pairs=${3:-5}
warmup=3
size=1920x1080

source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
require "$exe" Xvfb xclock
[[ $pairs =~ ^[1-9][0-9]*$ ]] || { echo "$0: pairs must be a positive number" >&2; exit 2; }

# Ends a run's client and X server and forgets them.
stop_run() {
  kill "$@" 2>/dev/null || true
  for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}

rows=$work/rows
: >"$rows"
printf '%s, %s pairs of %s s measured after %s s warm-up; CPU in ms per second\n' \
  "$size" "$pairs" "$seconds" "$warmup"
header='%-6s %9s %9s %9s %9s %7s %10s %8s\n'
row='%-6s %9.3f %9.3f %9.3f %9.3f %7.3f %10.2f %8.1f\n'
# shellcheck disable=SC2059
printf "$header" pair "saver" "saver X" "xclock" "xclock X" ratio "wake-ups/s" "RSS MB"
for pair in $(seq "$pairs"); do
  start_x "saver$pair"
  start_saver "saver$pair"
  read -r saver_ms saver_x_ms _ saver_rss saver_wakeups < <(measure "$saver" "$xpid")
  stop_run "$saver" "$xpid"

  start_x "xclock$pair"
  DISPLAY=$display xclock -analog -update 1 -geometry ${size}+0+0 \
    >"$work/xclock$pair.log" 2>&1 &
  xclock=$!
  pids+=("$xclock")
  read -r xclock_ms xclock_x_ms _ _ _ < <(measure "$xclock" "$xpid")
  stop_run "$xclock" "$xpid"

  ratio=$(awk -v a="$saver_ms" -v b="$saver_x_ms" -v c="$xclock_ms" -v d="$xclock_x_ms" \
    'BEGIN { print (c + d > 0) ? (a + b) / (c + d) : 0 }')
  rss_mb=$(awk -v r="$saver_rss" 'BEGIN { print r / 1024 }')
  echo "$saver_ms $saver_x_ms $xclock_ms $xclock_x_ms $ratio $saver_wakeups $rss_mb" >>"$rows"
  # shellcheck disable=SC2059
  printf "$row" "$pair" "$saver_ms" "$saver_x_ms" "$xclock_ms" "$xclock_x_ms" "$ratio" \
    "$saver_wakeups" "$rss_mb"
done

# The median of each column: the middle value, or the mean of the two middle ones.
median() {
  cut -d' ' -f"$1" "$rows" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# shellcheck disable=SC2059
printf "$row" median "$(median 1)" "$(median 2)" "$(median 3)" "$(median 4)" "$(median 5)" \
  "$(median 6)" "$(median 7)"
