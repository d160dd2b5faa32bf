#!/usr/bin/env bash
# The Windows program's settings dialog under wine on a virtual X server with a window
# manager, driven by xdotool as a person would: without a file the defaults show and save;
# typing and Enter save the Windows-1252 bytes with CR LF in a folder named with an umlaut;
# a caption with a NUL is kept byte for byte; Escape and the close box save nothing; a
# second start while one is open ends at once; a failed save shows a message and the dialog
# stays open; without a lock, --help and /c say so in a box, /s in its status alone; the
# dialog speaks German to a German-speaking user and English to others, with the program's
# icon in its title bar.
# dialog_e2e.sh WINE_RUN PREFIX SCR SHOTS PROBE
set -euo pipefail
wine_run=$1 prefix=$2 scr=$3 shots=$4 probe=$5
title=Bildschirmschoner-Einstellungen

# shellcheck source=tests/win32/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
wine_desktop "$prefix" 800x600
wine_desktop_locales de_DE.UTF-8 de_AT.UTF-8 en_US.UTF-8 fr_FR.UTF-8
# A German-speaking user, but for the language's own cases at the end.
export LANG=de_DE.UTF-8
# A German keyboard, so that the umlaut typed below is on a key of its own when wine reads
# the keyboard: a key that xdotool maps only while typing can reach wine after the mapping
# changed again, and a key wine finds in no layout it knows types nothing.
setxkbmap -layout de || fail "setxkbmap failed"
wine_desktop_window_manager

folder="$work/Zeitüberblick"
mkdir -p "$folder"
cp "$scr" "$folder/dualclock.scr"
settings="$folder/dualclock.in1.ini"
mkdir -p "$shots"

# Starts the dialog; sets dialog_pid and window.
start_dialog() {
  WINE_RUN_DISPLAY=$display "$wine_run" "$prefix" "$folder/dualclock.scr" /c \
    >>"$work/wine.log" 2>&1 &
  dialog_pid=$!
  pids+=("$dialog_pid")
  # Polled: a search fails outright when a window it looks at goes away meanwhile.
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) || true
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || fail "no dialog window"
  xdotool windowactivate --sync "$window"
  sleep 0.5
}
# Waits for the dialog's process to end; its status in status.
wait_exit() {
  for _ in $(seq 200); do
    kill -0 "$dialog_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$dialog_pid" 2>/dev/null && fail "the dialog did not end: $1"
  status=0
  wait "$dialog_pid" || status=$?
}
bytes() { od -An -c "$1" | tr -s ' '; }

# No file: the defaults, the UTC field empty (the face follows UTC), and saved so.
start_dialog
import -window root "$shots/defaults.png"
xdotool key Return
wait_exit "Enter on the defaults"
((status == 0)) || fail "status $status after Enter"
printf 'QX0RZV\r\n0\r\n\r\n' >"$work/expected"
cmp -s "$settings" "$work/expected" ||
  fail "saved $(bytes "$settings"), expected $(bytes "$work/expected")"

# A NUL in the caption: the field shows what comes before it, and Enter without edits keeps
# the file's bytes.
printf 'AB\0CD\r\n1\r\n2\r\n' >"$settings"
cp "$settings" "$work/expected"
start_dialog
xdotool key Return
wait_exit "Enter on a caption with a NUL"
((status == 0)) || fail "status $status after Enter"
cmp -s "$settings" "$work/expected" ||
  fail "saved $(bytes "$settings"), expected $(bytes "$work/expected")"

# Typing and Enter: the caption replaced, the offset longer than two characters left
# alone and kept whole, the other one typed past its limit with a letter and a sign where
# no number takes them.
printf 'OLD\r\n123\r\n-1\r\n' >"$settings"
start_dialog
xdotool type --delay 60 'DL1äß'
xdotool key Tab Tab
xdotool type --delay 60 'a1-23'
sleep 0.5
import -window root "$shots/typed.png"
xdotool key Return
wait_exit "Enter"
((status == 0)) || fail "status $status after Enter"
printf 'DL1\xe4\xdf\r\n123\r\n12\r\n' >"$work/expected"
cmp -s "$settings" "$work/expected" ||
  fail "saved $(bytes "$settings"), expected $(bytes "$work/expected")"
[[ ! -e "$folder/dualclock.in1" ]] || fail "the lock file is left"

# Escape saves nothing. Meanwhile a second start finds the lock held and ends at once.
start_dialog
[[ -e "$folder/dualclock.in1" ]] || fail "no lock file while the dialog is open"
second=0
WINE_RUN_DISPLAY=$display timeout 60 "$wine_run" "$prefix" "$folder/dualclock.scr" /c \
  >>"$work/wine.log" 2>&1 || second=$?
((second == 0)) || fail "a second start ended with status $second"
count=$(xdotool search --onlyvisible --name "^$title\$" | wc -l)
((count == 1)) || fail "$count dialogs open"
xdotool type --delay 60 'XYZ'
xdotool key Escape
wait_exit "Escape"
cmp -s "$settings" "$work/expected" || fail "Escape changed the file: $(bytes "$settings")"

# The close box (Alt+F4 in openbox) saves nothing either.
start_dialog
xdotool type --delay 60 'XYZ'
xdotool key alt+F4
wait_exit "the close box"
cmp -s "$settings" "$work/expected" || fail "closing changed the file: $(bytes "$settings")"
[[ ! -e "$folder/dualclock.in1" ]] || fail "the lock file is left"

# A folder in the file's place: the save fails, a message says so, the dialog stays.
rm "$settings"
mkdir "$settings"
start_dialog
xdotool key Return
for _ in $(seq 100); do
  count=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l) || true
  ((count >= 2)) && break
  sleep 0.1
done
((count >= 2)) || fail "no message after a failed save"
sleep 0.5
import -window root "$shots/failed.png"
xdotool key Return
sleep 1
kill -0 "$dialog_pid" 2>/dev/null || fail "the dialog closed after a failed save"
xdotool search --onlyvisible --name "^$title\$" >/dev/null || fail "the dialog is gone"
xdotool key Escape
wait_exit "Escape after the message"
[[ -d "$settings" ]] || fail "the folder in the file's place was replaced"

# A .scr has no console. With a folder at the lock file's name: --help still shows its box
# (it touches no file), /c says the failure in a box, /s says nothing, each with its status.
rmdir "$settings"
mkdir "$folder/dualclock.in1"
# Starts the program with one argument; sets dialog_pid, and box to the message box's window.
start_box() {
  WINE_RUN_DISPLAY=$display "$wine_run" "$prefix" "$folder/dualclock.scr" "$1" \
    >"$work/stderr" 2>&1 &
  dialog_pid=$!
  pids+=("$dialog_pid")
  box=
  for _ in $(seq 300); do
    box=$(xdotool search --onlyvisible --name '^dualclock$' 2>/dev/null | head -n1) || true
    [[ -n $box ]] && break
    kill -0 "$dialog_pid" 2>/dev/null || break
    sleep 0.1
  done
}
start_box --help
[[ -n $box ]] || fail "--help showed no box"
import -window root "$shots/help.png"
xdotool windowactivate --sync "$box" key Return
wait_exit "Enter on the help"
((status == 0)) || fail "status $status after the help"
start_box /c
[[ -n $box ]] || fail "/c said no failure in a box"
xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && fail "a dialog without a lock"
grep -q "^dualclock: cannot create lock file .*dualclock.in1: " "$work/stderr" ||
  fail "no line on standard error: $(cat "$work/stderr")"
xdotool windowactivate --sync "$box" key Return
wait_exit "Enter on the failure"
((status == 1)) || fail "status $status after a failure in /c"
start_box /s
wait_exit "/s without a lock"
((status == 1)) || fail "status $status after a failure in /s"
[[ -z $box ]] || fail "/s raised a box"
rmdir "$folder/dualclock.in1"

# The language: the title as the window manager shows it, the labels as the probe reads
# them; the icon wine hands to the window manager is the program's 32 x 32 one, not wine's
# generic one.
{
  echo 32
  echo 32
  convert "$(dirname "$0")/../../win32/win32_dualclock.ico[2]" -depth 8 rgba:- |
    od -An -v -tu1 -w4 | awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} >"$work/icon.expected"
for LANG in de_DE.UTF-8 de_AT.UTF-8 en_US.UTF-8 fr_FR.UTF-8; do
  case $LANG in
    de*) title=Bildschirmschoner-Einstellungen label="Differenz UTC-Computerzeit:" ;;
    *) title="Screen Saver Settings" label="UTC minus computer time:" ;;
  esac
  # Wine keeps the language its server started with.
  WINEPREFIX=$prefix timeout 20 wineserver -k 2>/dev/null || true
  start_dialog
  [[ $(xdotool getwindowname "$window") == "$title" ]] ||
    fail "$LANG: the title is $(xdotool getwindowname "$window")"
  WINE_RUN_DISPLAY=$display timeout 60 "$wine_run" "$prefix" "$probe" "$title" \
    >"$work/texts" 2>>"$work/wine.log" || fail "$LANG: the probe found no dialog"
  tr -d '\r' <"$work/texts" | grep -qxF "$label" ||
    fail "$LANG: no label \"$label\" in: $(tr '\r\n' '  ' <"$work/texts")"
  # The first icon wine hands over, width and height and then ARGB pixels.
  xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' |
    sed -n 1,1026p >"$work/icon"
  cmp -s "$work/icon" "$work/icon.expected" ||
    fail "$LANG: the title bar's icon is not the program's: $(head -c 200 <"$work/icon" | tr '\n' ' ')"
  import -window root "$shots/dialog-${LANG%%.*}.png"
  xdotool key Escape
  wait_exit "Escape ($LANG)"
done
echo "language and icon: ok"

echo "dialog end-to-end: 9 passed, 0 failed"
