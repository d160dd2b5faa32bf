#!/usr/bin/env bash
# How long from exec to the full picture: the saver against xclock, in the same rounds. Not a
# test: it prints figures.
#
#   bench/start.sh [--size WxH] [--rounds N] [--reference path/to/other/dualclock]
#                  [path/to/dualclock]
#
# Each round starts both on fresh Xvfbs of the given size (default 1920x1080), one after the
# other, under strace. A client's first picture is its first burst of writes to the X
# server: it ends at the last write before the client has written nothing for 100 ms; where
# a later burst carries the saver's picture (1 MB or more, or a shared-memory put), at the
# end of that one. The
# time from the execve to that write is the start; the saver's is taken for /S, xclock's for
# `xclock -analog -update 1` over the whole screen. Then the medians, and the median of the
# rounds' ratios (saver ÷ xclock). Needs ptrace (root, or kernel.yama.ptrace_scope 0).
#
# --reference starts another build of the saver in the same rounds, the two builds taking
# turns at going first, and adds its start and the median of the rounds' ratios saver ÷
# reference.
set -euo pipefail

exe=build/dualclock
size=1920x1080
rounds=7
reference=
positional=()
while (($#)); do
  case $1 in
    --size | --rounds | --reference)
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
[[ -z $reference || -x $reference ]] || { echo "$0: no reference program at $reference" >&2; exit 1; }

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
if [[ -n $reference ]]; then
  mkdir "$work/reference"
  cp "$reference" "$work/reference/dualclock"
  [[ -x $(dirname "$reference")/dualclock-qt ]] &&
    cp "$(dirname "$reference")/dualclock-qt" "$work/reference/"
  printf 'reference: %s\n' "$reference"
  printf '%-6s %10s %10s %10s %8s %8s\n' round saver_ms ref_ms xclock_ms ratio /ref
else
  printf '%-6s %10s %10s %8s\n' round saver_ms xclock_ms ratio
fi
: >"$work/rows"
ratio() { awk -v s="$1" -v x="$2" 'BEGIN { if (x > 0) printf "%.2f", s / x; else print "nan" }'; }
for round in $(seq "$rounds"); do
  rm -f "$work/dualclock.in1" "$work/dualclock.in1.ini"
  if [[ -z $reference ]]; then
    saver=$(HOME=$home run_one "saver$round" "$work/dualclock" /S)
  else
    rm -f "$work/reference/dualclock.in1" "$work/reference/dualclock.in1.ini"
    # Turn about, so that neither build always starts on a machine the other has just left.
    if ((round % 2)); then
      saver=$(HOME=$home run_one "saver$round" "$work/dualclock" /S)
      ref=$(HOME=$home run_one "reference$round" "$work/reference/dualclock" /S)
    else
      ref=$(HOME=$home run_one "reference$round" "$work/reference/dualclock" /S)
      saver=$(HOME=$home run_one "saver$round" "$work/dualclock" /S)
    fi
  fi
  xclock=$(run_one "xclock$round" xclock -analog -update 1 -geometry "${width}x${height}+0+0")
  if [[ -z $reference ]]; then
    printf '%-6s %10s %10s %8s\n' "$round" "$saver" "$xclock" "$(ratio "$saver" "$xclock")" |
      tee -a "$work/rows"
  else
    printf '%-6s %10s %10s %10s %8s %8s\n' "$round" "$saver" "$ref" "$xclock" \
      "$(ratio "$saver" "$xclock")" "$(ratio "$saver" "$ref")" | tee -a "$work/rows"
  fi
done
# The median of each column after the round's number.
awk '
  { for (c = 2; c <= NF; c++) v[c, NR] = $c; columns = NF }
  function median(c, n,   i, j, t, a) {
    for (i = 1; i <= n; i++) a[i] = v[c, i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    if (columns == 4)
      printf "%-6s %10.1f %10.1f %8.2f\n", "median", median(2, NR), median(3, NR), median(4, NR)
    else
      printf "%-6s %10.1f %10.1f %10.1f %8.2f %8.2f\n", "median", median(2, NR), median(3, NR),
        median(4, NR), median(5, NR), median(6, NR)
  }
' "$work/rows"
