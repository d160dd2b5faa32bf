#!/usr/bin/env bash
# When the second hand reaches the X server, measured against the wall-clock second. Not a
# test: it prints figures.
#
#   bench/lateness.sh [--size WxH] [--seconds S] [--floor] [--requests] [path/to/dualclock]
#
# Starts the saver (or, with --floor, build/bench/floor as a check of the method) on a fresh
# Xvfb, waits until it has armed, then attaches strace for `seconds` (default 20) and
# timestamps each write to the X connection against CLOCK_REALTIME. Writes less than 100 ms
# apart form one burst; a burst whose writes carry PutImage requests (opcode 72), or
# ShmPutImage (MIT-SHM's opcode on this server, minor 3), is a step of the hands. A step's
# lateness is how far into its wall-clock second its last write ends,
# which is when the X server has every pixel of it; lateness of its first write is printed
# too. Then the median and the largest lateness, the intervals between steps, the writes per
# step, and what else the client wrote, so that one can see the steps are the tick's puts
# and nothing else. strace slows each system call by some microseconds; against lateness of
# milliseconds that does not matter.
#
# --requests instead records every byte written and takes the requests apart: per step the
# PutImage requests, their heights in rows and the bytes, and every other request by
# opcode. Copying that much out of the client slows it, so this mode prints no lateness.
set -euo pipefail

exe=build/dualclock
seconds=20
size=1920x1080
client=saver
requests=0
positional=()
while (($#)); do
  case $1 in
    --size | --seconds)
      (($# >= 2)) || { echo "$0: $1 needs a value" >&2; exit 2; }
      declare "${1#--}=$2"
      shift 2
      ;;
    --floor) client=floor; shift ;;
    --requests) requests=1; shift ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "$0: unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
exe=${positional[0]:-$exe}
floor=$(dirname "$exe")/bench/floor
warmup=3

[[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: size must be WxH, e.g. 3840x2160" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$0: seconds must be a positive number" >&2; exit 2; }

source "$(dirname "$0")/../tools/packages.sh"
install_missing strace
source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
require "$exe" Xvfb strace xdpyinfo
if [[ $client == floor && ! -x $floor ]]; then
  echo "$0: no floor program at $floor (build the bench target floor)" >&2
  exit 1
fi

start_x "$client"
if [[ $client == saver ]]; then
  start_saver saver
  pid=$saver
else
  DISPLAY=$display "$floor" >"$work/floor.log" 2>&1 &
  pid=$!
  pids+=("$pid")
fi
sleep "$warmup"
kill -0 "$pid" 2>/dev/null || { echo "$0: the $client ended during the warm-up" >&2; exit 1; }
# The server numbers its extensions' requests itself; -1 when it has no MIT-SHM.
shm=$(DISPLAY=$display xdpyinfo -queryExtensions | sed -n 's/^ *MIT-SHM *(opcode: \([0-9]*\).*/\1/p')
shm=${shm:--1}

# -xx: every byte in hex, so the first one of a write, a request's opcode, can be read.
trace=$work/trace
# -s: a request's first bytes, or with --requests all of them.
strace -f -ttt -T -xx -s "$( ((requests)) && echo 4194304 || echo 4)" -e trace=write,writev,sendmsg,sendto -e signal=none \
  -o "$trace" -p "$pid" 2>"$work/strace.log" &
tracer=$!
pids+=("$tracer")
sleep "$seconds"
kill -INT "$tracer" 2>/dev/null || true
wait "$tracer" 2>/dev/null || true
kill -0 "$pid" 2>/dev/null || { echo "$0: the $client ended during the run" >&2; exit 1; }
grep -q . "$trace" || {
  echo "$0: strace saw no writes (is ptrace allowed? $(head -n1 "$work/strace.log"))" >&2
  exit 1
}

printf '%s on %s, %s s traced after %s s warm-up\n' "$client" "$size" "$seconds" "$warmup"

if ((requests)); then
  awk -v gap=0.1 -v shm="$shm" '
    function hex(h) { return index("0123456789abcdef", substr(h, 1, 1)) * 16 + index("0123456789abcdef", substr(h, 2, 1)) - 17 }
    function byte(i) { return hex(substr(hdr, 2 * i + 1, 2)) }
    # Takes requests apart from the bytes (in hex) that reached the server; the header of
    # each one may come in pieces, its data is skipped.
    function feed(h,    len, p, take, base, size) {
      len = length(h) / 2; p = 0
      while (p < len) {
        if (skip > 0) { take = (skip < len - p) ? skip : len - p; skip -= take; p += take; continue }
        take = (want - hlen < len - p) ? want - hlen : len - p
        hdr = hdr substr(h, 2 * p + 1, 2 * take); hlen += take; p += take
        if (hlen < want) continue
        base = 0
        size = 4 * (byte(2) + 256 * byte(3))
        if (size == 0) {
          if (want < 8) { want = 8; continue }
          size = 4 * (byte(4) + 256 * byte(5) + 65536 * byte(6) + 16777216 * byte(7)); base = 4
        }
        if (byte(0) == 72 && want < 16 + base) { want = 16 + base; continue }
        if (byte(0) == shm && byte(1) == 3 && want < 24) { want = 24; continue }
        if (byte(0) == 72) { puts++; rows = rows " " (byte(14 + base) + 256 * byte(15 + base)); bytes += size }
        else if (byte(0) == shm && byte(1) == 3) {
          puts++; rows = rows " " (byte(22) + 256 * byte(23)) "s"; bytes += size
          shared += 4 * (byte(20) + 256 * byte(21)) * (byte(22) + 256 * byte(23))
        }
        else other[byte(0)]++
        skip = size - hlen; hdr = ""; hlen = 0; want = 4
      }
    }
    function close_burst() {
      if (!writes) return
      if (puts) {
        steps++; sum += puts; list[steps] = puts
        printf "step %d: %d PutImage, %.1f KB, in %d writes (%.1f KB of pixels in shared memory); rows (s: shared):%s\n", steps, puts, bytes / 1024, writes, shared / 1024, rows
      }
      puts = 0; rows = ""; bytes = 0; writes = 0; shared = 0
    }
    BEGIN { want = 4 }
    {
      if ($1 ~ /^[0-9]+$/) { $1 = ""; $0 = substr($0, 2) }
      if (/resumed>|unfinished|^---|^\+\+\+/) next
      fd = $2; sub(/^[a-z]+\(/, "", fd); sub(/,.*/, "", fd)
      if (fd == 1 || fd == 2) next
      if (!match($0, /\) += [0-9]+/)) next
      written = substr($0, RSTART, RLENGTH); sub(/.*= */, "", written); written += 0
      t = $1 + 0
      if (writes && t - last > gap) close_burst()
      last = t; writes++
      data = ""; rest = $0
      while (match(rest, /"(\\x[0-9a-f][0-9a-f])*"/)) {
        data = data substr(rest, RSTART + 1, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH)
      }
      gsub(/\\x/, "", data)
      feed(substr(data, 1, 2 * written))
    }
    END {
      close_burst()
      if (!steps) { print "no step of the hands was written"; exit 1 }
      printf "PutImage requests per step: mean %.1f over %d steps\n", sum / steps, steps
      line = ""
      for (o in other) line = line sprintf(" opcode %d: %d", o, other[o])
      print "other requests:" (line == "" ? " none" : line)
    }' "$trace"
  exit
fi
awk -v gap=0.1 -v shm="$shm" '
  # Lines: [pid] seconds.micros syscall(fd, ...) = bytes <duration>
  {
    if ($1 ~ /^[0-9]+$/) { $1 = ""; $0 = substr($0, 2) }
    if (/resumed>|unfinished|^---|^\+\+\+/) next
    t = $1 + 0
    call = $2; sub(/\(.*/, "", call)
    fd = $2; sub(/^[a-z]+\(/, "", fd); sub(/,.*/, "", fd)
    if (fd == 1 || fd == 2) next
    # A write that goes on with what the one before left unsent starts inside a request.
    op = "?"; minor = -1
    if (!partial && match($0, /"\\x[0-9a-f][0-9a-f]/)) op = hex(substr($0, RSTART + 3, 2))
    if (!partial && match($0, /"\\x[0-9a-f][0-9a-f]\\x[0-9a-f][0-9a-f]/)) minor = hex(substr($0, RSTART + 7, 2))
    asked = 0
    rest = $0
    while (match(rest, /iov_len=[0-9]+/)) {
      asked += substr(rest, RSTART + 8, RLENGTH - 8)
      rest = substr(rest, RSTART + RLENGTH)
    }
    if (call == "write" && match($0, /, [0-9]+\) += /)) asked = substr($0, RSTART + 2) + 0
    written = -1
    if (match($0, /\) += -?[0-9]+/)) { written = substr($0, RSTART, RLENGTH); sub(/.*= */, "", written); written += 0 }
    d = 0
    if (match($0, /<[0-9.]+>$/)) d = substr($0, RSTART + 1, RLENGTH - 2) + 0
    if (n > 0 && t - last > gap) close_burst()
    if (count == 0) first = t
    count++
    if (op == 72 || (op == shm && minor == 3)) puts = 1
    else if (op != "?") others[op]++
    else if (!partial) others["unreadable"]++
    partial = written >= 0 && written < asked
    last = t + d
    n++
  }
  function close_burst() {
    if (count == 0) return
    if (puts) {
      steps++
      start[steps] = first; end[steps] = last; writes[steps] = count
    } else {
      idle++
    }
    count = 0; puts = 0
  }
  function hex(h) { return index("0123456789abcdef", substr(h, 1, 1)) * 16 + index("0123456789abcdef", substr(h, 2, 1)) - 17 }
  function late(t) { return (t - int(t)) * 1000 }
  function median(a, k,    i, j, v, s) {
    for (i = 1; i <= k; i++) s[i] = a[i]
    for (i = 2; i <= k; i++) { v = s[i]; for (j = i - 1; j >= 1 && s[j] > v; j--) s[j + 1] = s[j]; s[j + 1] = v }
    return (k % 2) ? s[(k + 1) / 2] : (s[k / 2] + s[k / 2 + 1]) / 2
  }
  END {
    close_burst()
    if (steps == 0) { print "no step of the hands was written"; exit 1 }
    maxl = 0; maxf = 0; minl = 1000
    for (i = 1; i <= steps; i++) {
      lf[i] = late(start[i]); ll[i] = late(end[i])
      if (ll[i] > maxl) maxl = ll[i]
      if (ll[i] < minl) minl = ll[i]
      if (lf[i] > maxf) maxf = lf[i]
    }
    printf "steps of the hands: %d (bursts of writes without PutImage: %d)\n", steps, idle + 0
    printf "lateness, last write (ms):  median %6.1f  min %6.1f  max %6.1f\n", median(ll, steps), minl, maxl
    printf "lateness, first write (ms): median %6.1f  max %6.1f\n", median(lf, steps), maxf
    line = ""
    for (i = 2; i <= steps; i++) {
      iv[i - 1] = end[i] - end[i - 1]
      line = line sprintf(" %.2f", iv[i - 1])
    }
    if (steps > 1) {
      mn = iv[1]; mx = iv[1]
      for (i = 1; i < steps; i++) { if (iv[i] < mn) mn = iv[i]; if (iv[i] > mx) mx = iv[i] }
      printf "intervals between steps (s): min %.3f  max %.3f; each:%s\n", mn, mx, line
    }
    printf "writes per step: median %g\n", median(writes, steps)
    line = ""
    for (o in others) line = line sprintf(" opcode %s: %d", o, others[o])
    if (line != "") print "writes that begin with another request:" line
    else print "writes that begin with another request: none"
    line = ""
    for (i = 1; i <= steps; i++) line = line sprintf(" %.0f", ll[i])
    print "lateness of each step (ms):" line
  }' "$trace"
