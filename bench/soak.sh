#!/usr/bin/env bash
# A long run of the saver on a 1920 x 1080 virtual X server: resident memory at its start
# and end, and CPU per second of wall time over the whole run; then a shorter run under
# valgrind's memcheck, counting the blocks definitely lost whose allocation passes through
# the program's own code. Not a test: it prints figures.
#
#   bench/soak.sh [path/to/dualclock] [soak seconds] [valgrind seconds]
set -euo pipefail

exe=${1:-build/dualclock}
seconds=${2:-600}
valgrind_seconds=${3:-30}
warmup=3
size=1920x1080

source "$(dirname "$0")/../tools/packages.sh"
install_missing valgrind
source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
require "$exe" Xvfb valgrind

start_x soak
start_saver soak
read -r saver_ms x_ms rss0 rss1 _ < <(measure "$saver" "$xpid")
kill "$saver" "$xpid" 2>/dev/null || true
wait "$saver" 2>/dev/null || true

printf '%s, %s s after %s s warm-up\n' "$size" "$seconds" "$warmup"
awk -v c="$saver_ms" -v s="$x_ms" -v a="$rss0" -v b="$rss1" 'BEGIN {
  printf "%-28s %10.3f\n", "saver CPU (ms/s)", c
  printf "%-28s %10.3f\n", "X server CPU (ms/s)", s
  printf "%-28s %10.3f\n", "together (ms/s)", c + s
  printf "%-28s %10.1f\n", "resident at start (MB)", a / 1024
  printf "%-28s %10.1f\n", "resident at end (MB)", b / 1024
  printf "%-28s %10.3f\n", "growth (MB)", (b - a) / 1024 }'

# memcheck: the saver ends on SIGTERM as on a key press, so everything it owns is freed.
# Children it forks (D-Bus starting its daemon) would write reports of their own.
start_x memcheck
start_saver memcheck valgrind --leak-check=full --show-leak-kinds=definite --num-callers=50 \
  --child-silent-after-fork=yes --log-file="$work/memcheck.txt"
sleep "$valgrind_seconds"
kill -TERM "$saver"
for _ in $(seq 600); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
wait "$saver" || { echo "soak.sh: the saver under valgrind did not end cleanly" >&2; exit 1; }

printf '\nvalgrind memcheck, %s s:\n' "$valgrind_seconds"
grep -E 'definitely lost:|indirectly lost:' "$work/memcheck.txt" | sed 's/^==[0-9]*== */  /'
# A block is the program's when its allocation, followed from the allocator outwards,
# reaches the program's own code through nothing but the C and C++ libraries and Qt: what
# it or Qt allocated on its behalf. Blocks that a library such as fontconfig or GLib
# allocates for itself are that library's, even when the program's code is on the stack.
own=$(awk -v exe="$work/memcheck/dualclock" '
  /are definitely lost in loss record/ { inrec = 1; decided = 0; foreign = 0; text = $0; next }
  !inrec { next }
  { text = text "\n" $0 }
  /^==[0-9]+== *$/ { inrec = 0; next }
  decided || /vgpreload_memcheck/ { next }
  index($0, exe) {
    decided = 1
    if (!foreign) { n++; mine = mine text "\n" }
    next
  }
  /\((in|at) / && !/libQt6|libstdc\+\+|libc\.so|libc-|ld-linux/ { foreign = 1 }
  END { printf "%d\n%s", n, mine }' "$work/memcheck.txt")
printf '  %-26s %s\n' "the program's own:" "$(head -n1 <<<"$own") block(s) definitely lost"
tail -n +2 <<<"$own" | sed 's/^==[0-9]*== */    /'
