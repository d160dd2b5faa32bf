#!/usr/bin/env bash
# CPU, wake-ups and memory of the saver as a Wayland client of weston (headless, pixman
# renderer, or with --renderer gl its GL renderer on the machine's EGL) next to the same
# program as an X11 client of Xvfb, and next to the Wayland floor (build/bench/floor_wayland:
# the least a once-a-second clock costs there within the buffer rules) on a weston of its
# own, in the same rounds. Not a test: it prints figures.
#
#   bench/wayland.sh [--size WxH] [--rounds N] [--seconds S] [--renderer pixman|gl]
#                    [--floor path/to/floor_wayland] [path/to/dualclock]
#
# Each round starts two fresh westons, each with its own runtime folder and socket, and a
# fresh Xvfb on a display it picks, and the three clients at once, so that drift of the
# machine falls on all alike. Per round, over `seconds` after `warmup` seconds (armed by
# then): CPU time of each client and of its server from /proc/PID/task/*/schedstat in ms
# per second of wall time; the ratios (Wayland saver + weston) / (X11 saver + Xvfb),
# (Wayland saver + weston) / (floor + its weston) and (floor + its weston) / (X11 saver +
# Xvfb); each client's wake-ups per second (voluntary context switches of all its
# threads); the resident memory (VmRSS) of the savers and the floor at the end, and of the
# Wayland saver's the part that is memory shared with the compositor (RssShmem: its
# buffers). Then the median of each column. The pixman renderer reads a buffer in place
# until the next comes, so the saver (and the floor) keep two; the GL renderer copies a
# buffer into a texture and gives it back before the next tick, and the saver draws into
# that one again. Either way the buffer given back after a commit is a wake-up of its own.
set -euo pipefail

exe=build/dualclock
seconds=10
rounds=5
size=1920x1080
renderer=pixman
floor=
positional=()
while (($#)); do
  case $1 in
    --size | --rounds | --seconds | --renderer | --floor)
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
floor=${floor:-$(dirname "$exe")/bench/floor_wayland}
warmup=4

[[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || { echo "$0: size must be WxH, e.g. 3840x2160" >&2; exit 2; }
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
[[ $renderer =~ ^(pixman|gl)$ ]] || { echo "$0: renderer must be pixman or gl" >&2; exit 2; }
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "$0: rounds must be a positive number" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$0: seconds must be a positive number" >&2; exit 2; }

source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
require "$exe" Xvfb weston
[[ -x $floor ]] || { echo "$0: no floor program at $floor (build the bench target floor_wayland)" >&2; exit 1; }

shmem_kb() {
  awk '/^RssShmem:/ {print $2}' /proc/"$1"/status
}

# Starts weston headless, named $1, on a socket of its own; sets weston and socket.
start_weston() {
  local runtime=$work/runtime$1
  mkdir -m 700 "$runtime"
  # No panel (a client of its own that would draw too) and no blanking.
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n' >"$runtime/weston.ini"
  socket=dualclock-bench-$$-$1
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-"$renderer" \
    --width="$width" --height="$height" --socket="$socket" --config="$runtime/weston.ini" \
    >"$work/weston$1.log" 2>&1 &
  weston=$!
  pids+=("$weston")
  for _ in $(seq 100); do
    [[ -S $runtime/$socket ]] && return
    sleep 0.1
  done
  echo "$0: weston did not start" >&2
  cat "$work/weston$1.log" >&2
  exit 1
}

# Starts the saver on weston $1; sets wsaver.
start_wayland_saver() {
  mkdir "$work/wayland$1"
  cp "$exe" "$work/wayland$1/dualclock"
  (cd "$work/wayland$1" && exec env -u DISPLAY -u QT_QPA_PLATFORM \
    XDG_RUNTIME_DIR="$work/runtime$1" WAYLAND_DISPLAY="$socket" ./dualclock /S) \
    >"$work/wayland$1.log" 2>&1 &
  wsaver=$!
  pids+=("$wsaver")
}

# Starts the floor on weston $1; sets fclient.
start_floor() {
  XDG_RUNTIME_DIR="$work/runtime$1" WAYLAND_DISPLAY="$socket" "$floor" >"$work/floor$1.log" 2>&1 &
  fclient=$!
  pids+=("$fclient")
}

rate() { awk -v d="$1" -v t="$2" -v f="$3" 'BEGIN { printf "%.3f", d / t * f }'; }

rows=$work/rows
: >"$rows"
printf '%s, %s renderer, %s rounds of %s s measured after %s s warm-up; CPU in ms per second; load %s\n' \
  "$size" "$renderer" "$rounds" "$seconds" "$warmup" "$(cut -d' ' -f1-3 /proc/loadavg)"
header='%-6s %8s %8s %8s %8s %8s %8s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n'
row='%-6s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.1f %7.1f %7.1f %7.1f\n'
# shellcheck disable=SC2059
printf "$header" "" wayland weston x11 Xvfb floor "weston" "wl/x11" "wl/flr" "flr/x11" "wl w/s" "x11 w/s" \
  "flr w/s" "wl MB" "wl shm" "x11 MB" "flr MB"
for round in $(seq "$rounds"); do
  start_weston "f$round"
  fweston=$weston
  start_floor "f$round"
  start_weston "$round"
  start_x "x11$round"
  start_wayland_saver "$round"
  start_saver "x11$round"
  sleep "$warmup"
  for p in "$wsaver" "$saver" "$fclient"; do
    kill -0 "$p" 2>/dev/null || { echo "$0: a client ended during the warm-up" >&2; cat "$work"/*.log >&2; exit 1; }
  done
  t0=$(date +%s%N)
  wc0=$(cpu_ns "$wsaver") ws0=$(cpu_ns "$weston") ww0=$(wakeups "$wsaver")
  xc0=$(cpu_ns "$saver") xs0=$(cpu_ns "$xpid") xw0=$(wakeups "$saver")
  fc0=$(cpu_ns "$fclient") fs0=$(cpu_ns "$fweston") fw0=$(wakeups "$fclient")
  sleep "$seconds"
  for p in "$wsaver" "$saver" "$fclient"; do
    kill -0 "$p" 2>/dev/null || { echo "$0: a client ended during the run" >&2; exit 1; }
  done
  t1=$(date +%s%N)
  t=$((t1 - t0))
  wc=$(rate $(($(cpu_ns "$wsaver") - wc0)) $t 1000)
  ws=$(rate $(($(cpu_ns "$weston") - ws0)) $t 1000)
  xc=$(rate $(($(cpu_ns "$saver") - xc0)) $t 1000)
  xs=$(rate $(($(cpu_ns "$xpid") - xs0)) $t 1000)
  fc=$(rate $(($(cpu_ns "$fclient") - fc0)) $t 1000)
  fs=$(rate $(($(cpu_ns "$fweston") - fs0)) $t 1000)
  ww=$(rate $(($(wakeups "$wsaver") - ww0)) $t 1e9)
  xw=$(rate $(($(wakeups "$saver") - xw0)) $t 1e9)
  fw=$(rate $(($(wakeups "$fclient") - fw0)) $t 1e9)
  values=$(awk -v a="$wc" -v b="$ws" -v c="$xc" -v d="$xs" -v e="$fc" -v f="$fs" \
    -v ww="$ww" -v xw="$xw" -v fw="$fw" \
    -v wr="$(rss_kb "$wsaver")" -v sh="$(shmem_kb "$wsaver")" -v xr="$(rss_kb "$saver")" \
    -v fr="$(rss_kb "$fclient")" \
    'BEGIN { print a, b, c, d, e, f, (c + d > 0) ? (a + b) / (c + d) : 0,
             (e + f > 0) ? (a + b) / (e + f) : 0, (c + d > 0) ? (e + f) / (c + d) : 0,
             ww, xw, fw, wr / 1024, sh / 1024, xr / 1024, fr / 1024 }')
  echo "$values" >>"$rows"
  # shellcheck disable=SC2059,SC2086
  printf "$row" "$round" $values
  kill "$wsaver" "$saver" "$fclient" 2>/dev/null || true
  wait "$wsaver" "$saver" "$fclient" 2>/dev/null || true
  kill "$weston" "$fweston" "$xpid" 2>/dev/null || true
  wait "$weston" "$fweston" "$xpid" 2>/dev/null || true
  pids=()
done

# The median of each column: the middle value, or the mean of the two middle ones.
median() {
  cut -d' ' -f"$1" "$rows" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# shellcheck disable=SC2059,SC2046
printf "$row" median $(for i in $(seq 16); do median "$i"; done)
