# Shared by the benchmark scripts: a virtual X server and readings from /proc.
# The sourcing script sets size (WxH) before start_x and gets work, pids and a cleanup trap.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Ends the script unless the program $1 and the tools after it are there.
require() {
  local program=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
  done
  [[ -x $program ]] || { echo "$0: no program at $program" >&2; exit 1; }
}

# CPU nanoseconds of all threads of a process so far.
cpu_ns() {
  local total=0 run _
  for stat in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$stat" || continue
    total=$((total + run))
  done
  echo "$total"
}

# Resident memory of a process in kB.
rss_kb() {
  awk '/^VmRSS:/ {print $2}' /proc/"$1"/status
}

# Starts Xvfb on a display it picks; sets xpid and display.
start_x() {
  local name=$1
  rm -f "$work/$name.display"
  Xvfb -screen 0 "${size}x24" -noreset -nolisten tcp -displayfd 3 \
    3>"$work/$name.display" 2>"$work/$name.xlog" &
  xpid=$!
  pids+=("$xpid")
  for _ in $(seq 100); do
    if grep -q . "$work/$name.display" 2>/dev/null; then break; fi
    sleep 0.1
  done
  display=:$(head -n1 "$work/$name.display")
  [[ $display != : ]] || { echo "Xvfb did not start" >&2; cat "$work/$name.xlog" >&2; exit 1; }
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
