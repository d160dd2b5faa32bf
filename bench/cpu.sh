#!/usr/bin/env bash
# CPU, wake-ups and memory of the running saver next to two references: xclock ticking once
# a second over the whole screen, and the floor program (build/bench/floor), which wakes on
# each wall-clock second and puts two 260 x 260 regions. Not a test: it prints figures.
#
#   bench/cpu.sh [--size WxH] [--rounds N] [--seconds S] [--sequential]
#                [--floor path/to/floor] [--reference path/to/other/dualclock]
#                [path/to/dualclock [seconds [rounds]]]
#
# Each client gets its own fresh X server. By default the three run at the same time in
# each round, so that drift of the machine falls on all alike; --sequential runs them one
# after the other instead. Per round: CPU time of each client and of its X server from
# /proc/PID/task/*/schedstat, in ms per second of wall time, over `seconds` after `warmup`
# seconds; the ratios (saver + its X server) / (xclock + its X server) and / (floor + its X
# server); the saver's wake-ups per second (voluntary context switches of all its threads)
# over its first 1.5 s, while it arms, and over the measured time after; the floor's
# wake-ups per second (above 1: its 528 KB a second overflow the socket's send buffer, and
# each wait for the X server to read is a wake-up too); the saver's resident memory (VmRSS,
# at the end). Then the median of each column, ratios included: the median
# of the rounds' ratios, not the ratio of medians.
#
# --reference runs another build of the saver as a fourth client in each round, on its own
# X server like the others, and adds its CPU and its X server's, the ratio (saver + its X
# server) / (reference + its X server), its wake-ups per second over the first 1.5 s and
# after, and its resident memory: two builds compared on the same machine at the same time.
set -euo pipefail

exe=build/dualclock
seconds=20
rounds=5
size=1920x1080
concurrent=1
floor=
reference=
positional=()
while (($#)); do
  case $1 in
    --size | --rounds | --seconds | --floor | --reference)
      (($# >= 2)) || { echo "$0: $1 needs a value" >&2; exit 2; }
      declare "${1#--}=$2"
      shift 2
      ;;
    --sequential) concurrent=0; shift ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "$0: unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
exe=${positional[0]:-$exe}
seconds=${positional[1]:-$seconds}
rounds=${positional[2]:-$rounds}
floor=${floor:-$(dirname "$exe")/bench/floor}
warmup=3
# The saver arms after five ticks of 300 ms; what it does until then is start-up.
arming=1.5

[[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: size must be WxH, e.g. 3840x2160" >&2; exit 2; }
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "$0: rounds must be a positive number" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$0: seconds must be a positive number" >&2; exit 2; }

source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
require "$exe" Xvfb xclock
[[ -x $floor ]] || { echo "$0: no floor program at $floor (build the bench target floor)" >&2; exit 1; }
[[ -z $reference || -x $reference ]] || { echo "$0: no reference program at $reference" >&2; exit 1; }

now_ns() { date +%s%N; }

# Sleeps until $2 seconds after the time $1 (ns).
sleep_until() {
  local left
  left=$(awk -v t0="$1" -v s="$2" -v now="$(now_ns)" 'BEGIN { l = t0 / 1e9 + s - now / 1e9; print (l > 0) ? l : 0 }')
  sleep "$left"
}

declare -A client server launched
# Starts client $1 of this round on an X server of its own (already started).
launch() {
  local kind=$1
  display=${displays[$kind]}
  launched[$kind]=$(now_ns)
  case $kind in
    saver)
      start_saver "saver$round"
      client[saver]=$saver
      ;;
    reference)
      exe=$reference start_saver "reference$round"
      client[reference]=$saver
      ;;
    xclock)
      DISPLAY=$display xclock -analog -update 1 -geometry "${size}+0+0" \
        >"$work/xclock$round.log" 2>&1 &
      client[xclock]=$!
      pids+=("$!")
      ;;
    floor)
      DISPLAY=$display "$floor" >"$work/floor$round.log" 2>&1 &
      client[floor]=$!
      pids+=("$!")
      ;;
  esac
}

# Runs the clients named as arguments at the same time and measures them; sets, per kind,
# cpu_ms, x_ms, wake_early, wake_after (per second) and rss_kb.
declare -A displays cpu_ms x_ms wake_early wake_after rss_kb
run_together() {
  local kind t0 t1 early
  declare -A c0 s0 w0
  for kind in "$@"; do
    start_x "$kind$round"
    server[$kind]=$xpid
    displays[$kind]=$display
  done
  for kind in "$@"; do launch "$kind"; done
  sleep_until "${launched[$1]}" "$arming"
  for kind in "$@"; do
    early=$(now_ns)
    wake_early[$kind]=$(awk -v w="$(wakeups "${client[$kind]}")" -v t=$((early - ${launched[$kind]})) \
      'BEGIN { printf "%.2f", w / t * 1e9 }')
  done
  sleep_until "${launched[$1]}" "$warmup"
  for kind in "$@"; do
    kill -0 "${client[$kind]}" 2>/dev/null || { echo "$0: $kind ended during the warm-up" >&2; exit 1; }
  done
  t0=$(now_ns)
  for kind in "$@"; do
    c0[$kind]=$(cpu_ns "${client[$kind]}")
    s0[$kind]=$(cpu_ns "${server[$kind]}")
    w0[$kind]=$(wakeups "${client[$kind]}")
  done
  sleep "$seconds"
  t1=$(now_ns)
  for kind in "$@"; do
    kill -0 "${client[$kind]}" 2>/dev/null || { echo "$0: $kind ended during the run" >&2; exit 1; }
    cpu_ms[$kind]=$(awk -v d=$(($(cpu_ns "${client[$kind]}") - c0[$kind])) -v t=$((t1 - t0)) \
      'BEGIN { printf "%.3f", d / t * 1000 }')
    x_ms[$kind]=$(awk -v d=$(($(cpu_ns "${server[$kind]}") - s0[$kind])) -v t=$((t1 - t0)) \
      'BEGIN { printf "%.3f", d / t * 1000 }')
    wake_after[$kind]=$(awk -v d=$(($(wakeups "${client[$kind]}") - w0[$kind])) -v t=$((t1 - t0)) \
      'BEGIN { printf "%.2f", d / t * 1e9 }')
    rss_kb[$kind]=$(rss_kb "${client[$kind]}")
  done
  for kind in "$@"; do
    kill "${client[$kind]}" "${server[$kind]}" 2>/dev/null || true
    wait "${client[$kind]}" "${server[$kind]}" 2>/dev/null || true
  done
  pids=()
}

rows=$work/rows
: >"$rows"
if ((concurrent)); then mode="concurrent rounds"; else mode="rounds run one after the other"; fi
printf '%s, %s %s of %s s measured after %s s warm-up; CPU in ms per second; load %s\n' \
  "$size" "$rounds" "$mode" "$seconds" "$warmup" "$(cut -d' ' -f1-3 /proc/loadavg)"
header='%-6s %7s %7s %7s %7s %7s %7s %8s %8s %9s %9s %9s %7s'
row='%-6s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %8.3f %8.3f %9.2f %9.2f %9.2f %7.1f'
columns=12
kinds=(saver xclock floor)
if [[ -n $reference ]]; then
  printf 'reference: %s\n' "$reference"
  header+=' %7s %7s %8s %9s %9s %7s'
  row+=' %7.3f %7.3f %8.3f %9.2f %9.2f %7.1f'
  columns=18
  kinds=(saver reference xclock floor)
fi
header+='\n'
row+='\n'
names=("" saver "saver X" xclock "xclock X" floor "floor X" "/xclock" "/floor" "wake 1.5s" "wake/s"
  "floor w/s" "RSS MB")
[[ -z $reference ]] || names+=(ref "ref X" "/ref" "ref 1.5s" "ref w/s" "ref MB")
# shellcheck disable=SC2059
printf "$header" "${names[@]}"
for round in $(seq "$rounds"); do
  if ((concurrent)); then
    run_together "${kinds[@]}"
  else
    for kind in "${kinds[@]}"; do run_together "$kind"; done
  fi
  values=$(awk -v a="${cpu_ms[saver]}" -v b="${x_ms[saver]}" -v c="${cpu_ms[xclock]}" \
    -v d="${x_ms[xclock]}" -v e="${cpu_ms[floor]}" -v f="${x_ms[floor]}" \
    -v we="${wake_early[saver]}" -v wa="${wake_after[saver]}" -v wf="${wake_after[floor]}" \
    -v r="${rss_kb[saver]}" 'BEGIN {
      print a, b, c, d, e, f, (c + d > 0) ? (a + b) / (c + d) : 0,
        (e + f > 0) ? (a + b) / (e + f) : 0, we, wa, wf, r / 1024 }')
  if [[ -n $reference ]]; then
    values+=" $(awk -v a="${cpu_ms[saver]}" -v b="${x_ms[saver]}" -v g="${cpu_ms[reference]}" \
      -v h="${x_ms[reference]}" -v we="${wake_early[reference]}" \
      -v wa="${wake_after[reference]}" -v r="${rss_kb[reference]}" 'BEGIN {
        print g, h, (g + h > 0) ? (a + b) / (g + h) : 0, we, wa, r / 1024 }')"
  fi
  echo "$values" >>"$rows"
  # shellcheck disable=SC2059,SC2086
  printf "$row" "$round" $values
done

# The median of each column: the middle value, or the mean of the two middle ones.
median() {
  cut -d' ' -f"$1" "$rows" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# shellcheck disable=SC2059,SC2046
printf "$row" median $(for i in $(seq "$columns"); do median "$i"; done)
