# shellcheck shell=bash
# Sourced by the Windows end-to-end tests: a work folder, cleanup of what the test starts
# by PID (and of the prefix's wine server), `fail`, and a virtual X server with openbox on
# which wine shows its windows.
#   wine_desktop PREFIX WIDTHxHEIGHT   sets work, display and DISPLAY
#   wine_desktop_locales NAME...       makes these locales (de_DE.UTF-8...) for wine

work=$(mktemp -d)
pids=()
wine_desktop_prefix=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.3
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  # These tests run alone: the prefix's server and what it started are all ours.
  if [[ -n $wine_desktop_prefix ]]; then
    WINEPREFIX=$wine_desktop_prefix timeout 20 wineserver -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_desktop() {
  wine_desktop_prefix=$1
  # A server left from the console tests knows no display.
  WINEPREFIX=$wine_desktop_prefix timeout 20 wineserver -k 2>/dev/null || true

  Xvfb -screen 0 "$2x24" -noreset -nolisten tcp -displayfd 3 3>"$work/display" \
    2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q . "$work/display"; then break; fi
    sleep 0.1
  done
  display=:$(head -n1 "$work/display")
  [[ $display != : ]] || fail "Xvfb did not start"
  export DISPLAY=$display
}

# After any keyboard set-up the windows should see from the start.
wine_desktop_window_manager() {
  XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
}

# Wine takes the user's language from the C library, which knows only the locales made on
# this machine: these are made in the work folder, whatever the machine has.
wine_desktop_locales() {
  mkdir -p "$work/locales"
  local name
  for name in "$@"; do
    localedef -i "${name%%.*}" -f "${name#*.}" "$work/locales/$name" >>"$work/localedef.log" 2>&1 ||
      fail "localedef $name: $(cat "$work/localedef.log")"
  done
  export LOCPATH=$work/locales
  unset LANGUAGE LC_ALL LC_MESSAGES
}
