# Sourced by the benchmark scripts after tools/xvfb.sh: the saver started on $display and
# readings of a process from /proc. The sourcing script sets exe, warmup and seconds.

# CPU nanoseconds of all threads of a process so far.
cpu_ns() {
  local total=0 run _
  for stat in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$stat" || continue
    total=$((total + run))
  done
  echo "$total"
}

# Voluntary context switches of all threads of a process so far: each is a wait that
# ended, so their rate is how often the process wakes up.
wakeups() {
  local total=0 status
  for status in /proc/"$1"/task/*/status; do
    total=$((total + $(awk '/^voluntary_ctxt_switches:/ {print $2}' "$status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# Resident memory of a process in kB.
rss_kb() {
  awk '/^VmRSS:/ {print $2}' /proc/"$1"/status
}

# Measures client $1 and X server $2 over $seconds after $warmup seconds; prints
# "client_ms server_ms rss_start_kb rss_end_kb wakeups", CPU per second of wall time and
# the client's wake-ups per second.
measure() {
  local client=$1 server=$2 c0 s0 t0 r0 w0 c1 s1 t1 r1 w1
  sleep "$warmup"
  kill -0 "$client" || { echo "$0: the client ended during the warm-up" >&2; exit 1; }
  t0=$(date +%s%N); c0=$(cpu_ns "$client"); s0=$(cpu_ns "$server"); r0=$(rss_kb "$client")
  w0=$(wakeups "$client")
  sleep "$seconds"
  kill -0 "$client" || { echo "$0: the client ended during the run" >&2; exit 1; }
  t1=$(date +%s%N); c1=$(cpu_ns "$client"); s1=$(cpu_ns "$server"); r1=$(rss_kb "$client")
  w1=$(wakeups "$client")
  awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v r0="$r0" -v r1="$r1" \
    -v w=$((w1 - w0)) \
    'BEGIN { printf "%.3f %.3f %d %d %.2f\n", c / t * 1000, s / t * 1000, r0, r1, w / t * 1e9 }'
}

# Copies the program into a fresh folder and starts it there with /S on $display, under
# any command given before it (valgrind, say); sets saver.
start_saver() {
  local name=$1
  shift
  mkdir "$work/$name"
  cp "$exe" "$work/$name/dualclock"
  (cd "$work/$name" && DISPLAY=$display QT_QPA_PLATFORM=xcb exec "$@" ./dualclock /S) \
    >"$work/$name.log" 2>&1 &
  saver=$!
  pids+=("$saver")
}
