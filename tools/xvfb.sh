# Sourced by the benchmark and screenshot scripts: a scratch folder, processes that are
# ended by PID on exit, tool checks and a virtual X server. The sourcing script sets size
# (WxH) and gets work, pids, xpid and display.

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
  [[ $display != : ]] || { echo "$0: Xvfb did not start" >&2; cat "$work/$name.xlog" >&2; exit 1; }
}
