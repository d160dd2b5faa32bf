#!/usr/bin/env bash
# How long from exec to the full picture: the saver against xclock, in the same rounds. Not a
# test: it prints figures.
#
#   bench/start.sh [--size WxH] [--rounds N] [path/to/dualclock]
#
# Each round starts both on fresh Xvfbs of the given size (default 1920x1080), one after the
# other, under strace. A client's first picture is its first burst of writes to the X
# server: it ends at the last write before the client has written nothing for 100 ms; where
# a later burst carries the saver's picture (1 MB or more, or a shared-memory put), at the
# end of that one. The
# time from the execve to that write is the start; the saver's is taken for /S, xclock's for
# `xclock -analog -update 1` over the whole screen. Then the medians, and the median of the
# rounds' ratios (saver ÷ xclock). Needs ptrace (root, or kernel.yama.ptrace_scope 0).
set -euo pipefail

exe=build/dualclock
size=1920x1080
rounds=7
positional=()
while (($#)); do
  case $1 in
    --size | --rounds)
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
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "$0: rounds must be a whole number" >&2; exit 2; }
source "$(dirname "$0")/../tools/xvfb.sh"
require "$exe" Xvfb xclock strace awk

width=${size%x*} height=${size#*x}

# Milliseconds from the execve to the end of the first burst of writes, from strace -ttt;
# or, where a burst carried 1 MB or more (the saver's picture by PutImage) or the client let
# go of a shared-memory segment (the saver's picture by ShmPutImage), to the end of the first
# such burst: a start that pauses longer than 100 ms before its picture is not cut short.
first_picture_ms() {
  awk '
    / execve\(/ && start == "" { start = $2 }
    /(writev|sendmsg|write)(\(| resumed)/ && start != "" {
      t = $2
      if (last != "" && t - last > 0.1) {
        if (first == "") first = last
        if (picture == "" && bytes >= 1048576) picture = last
        bytes = 0
      }
      bytes += $NF
      last = t
    }
    /shmdt\(/ && start != "" && picture == "" && last != "" { picture = last }
    END {
      if (first == "") first = last
      if (picture == "" && bytes >= 1048576) picture = last
      if (picture == "") picture = first
      if (start == "" || picture == "") print "nan"; else printf "%.1f\n", (picture - start) * 1000
    }
  ' "$1"
}

# Runs a client under strace on a fresh server for 2 s and prints its start in ms.
run_one() {
  local name=$1
  shift
  start_x "$name"
  # strace detaches when its time is up; the client ends with its server.
  DISPLAY=$display timeout 2 strace -f -ttt -e trace=execve,writev,sendmsg,write,shmdt \
    -o "$work/$name.trace" "$@" >/dev/null 2>&1 || true
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
  first_picture_ms "$work/$name.trace"
}

home=$work/home
mkdir -p "$home"
cp "$exe" "$work/dualclock"
[[ -x $(dirname "$exe")/dualclock-qt ]] && cp "$(dirname "$exe")/dualclock-qt" "$work/"

printf '%-6s %10s %10s %8s\n' round saver_ms xclock_ms ratio
: >"$work/rows"
for round in $(seq "$rounds"); do
  rm -f "$work/dualclock.in1" "$work/dualclock.in1.ini"
  saver=$(HOME=$home run_one "saver$round" "$work/dualclock" /S)
  xclock=$(run_one "xclock$round" xclock -analog -update 1 -geometry "${width}x${height}+0+0")
  ratio=$(awk -v s="$saver" -v x="$xclock" 'BEGIN { if (x > 0) printf "%.2f", s / x; else print "nan" }')
  printf '%-6s %10s %10s %8s\n' "$round" "$saver" "$xclock" "$ratio" | tee -a "$work/rows"
done
awk '
  { s[NR] = $2; x[NR] = $3; r[NR] = $4 }
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END { printf "%-6s %10.1f %10.1f %8.2f\n", "median", median(s, NR), median(x, NR), median(r, NR) }
' "$work/rows"
