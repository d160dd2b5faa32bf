#!/usr/bin/env bash
# The Windows saver under wine on a virtual X server of 1280 x 720: /s shows the picture full
# screen between black bands with the caption and holds the lock; a second /s ends at once;
# a key ends it with status 0 and no lock left, and so does a pointer move over the armed
# picture, but not one in a band; the hands stand where a frozen clock says; a link at the
# lock's name is refused; /p with the desktop window or none ends at once with status 1;
# /p puts its window into one the test's helper makes and ends when that window goes.
# saver_e2e.sh WINE_RUN PREFIX SCR PREVIEW_HOST SHOTS
set -euo pipefail
wine_run=$1 prefix=$2 scr=$3 preview_host=$4 shots=$5

# shellcheck source=tests/win32/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
wine_desktop "$prefix" 1280x720
wine_desktop_window_manager

folder="$work/saver"
mkdir -p "$folder" "$shots"
cp "$scr" "$folder/dualclock.scr"
lock="$folder/dualclock.in1"
# Both faces at UTC: 03:00:00 on 2 January 2025.
printf 'QX0RZV\r\n0\r\n\r\n' >"$folder/dualclock.in1.ini"
epoch=1735786800

# The colour of one screen pixel as "R G B".
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
# How many pixels of a colour lie within a box of the screenshot: count SHOT W H X Y R G B
count() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -fill black +opaque "rgb($6,$7,$8)" \
    -fill white -opaque "rgb($6,$7,$8)" -format "%[fx:int(mean*w*h+0.5)]" info:
}

WINE_RUN_DISPLAY=$display TZ=UTC DUALCLOCK_TEST_EPOCH=$epoch \
  "$wine_run" "$prefix" "$folder/dualclock.scr" /s >>"$work/wine.log" 2>&1 &
saver_pid=$!
pids+=("$saver_pid")
# Shown once the caption's white is at the top middle.
shown=
for _ in $(seq 300); do
  import -window root "$work/now.png" 2>/dev/null || true
  if [[ -f $work/now.png ]] && (($(count "$work/now.png" 400 80 440 10 255 255 255) > 100)); then
    shown=1
    break
  fi
  sleep 0.2
done
sleep 1
import -window root "$shots/saver.png"
[[ -n $shown ]] || fail "no caption on the screen (see $shots/saver.png)"
kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended by itself"
[[ -e $lock ]] || fail "no lock file while the saver runs"

# 1280 x 720 is wider than 4:3: the picture is 960 x 720 from x = 160, black bands beside it.
for at in "5 360" "150 700" "1130 10" "1275 360"; do
  read -r x y <<<"$at"
  [[ $(pixel "$shots/saver.png" "$x" "$y") == "0 0 0" ]] || fail "the band at $x,$y is not black"
done
[[ $(pixel "$shots/saver.png" 170 20) != "0 0 0" ]] || fail "no picture at its left edge"

# The faces at 03:00:00, scaled by 1.2: the local face's centre at (160 + 488 * 1.2, 487 * 1.2).
for face in 488 688; do
  cx=$(((160 * 10 + face * 12) / 10)) cy=$((487 * 12 / 10))
  # Hour hand towards 3: yellow right of the centre, none left of it or below it.
  (($(count "$shots/saver.png" 30 6 $((cx + 12)) $((cy - 3)) 255 255 0) > 10)) ||
    fail "no hour hand towards 3 on the face at $face"
  (($(count "$shots/saver.png" 30 6 $((cx - 42)) $((cy - 3)) 255 255 0) == 0)) ||
    fail "a hand towards 9 on the face at $face"
  (($(count "$shots/saver.png" 6 30 $((cx - 3)) $((cy + 12)) 255 255 0) == 0)) ||
    fail "a hand towards 6 on the face at $face"
  # Minute hand towards 12.
  (($(count "$shots/saver.png" 6 40 $((cx - 3)) $((cy - 70)) 255 255 0) > 10)) ||
    fail "no minute hand towards 12 on the face at $face"
done

# A second start finds the lock held and ends at once, leaving the first one running.
second=0
WINE_RUN_DISPLAY=$display timeout 60 "$wine_run" "$prefix" "$folder/dualclock.scr" /s \
  >>"$work/wine.log" 2>&1 || second=$?
((second == 0)) || fail "a second start ended with status $second"
kill -0 "$saver_pid" 2>/dev/null || fail "the second start ended the first"

# A key ends it, with status 0 and the lock gone: the saver took the keyboard itself, nobody
# focused it from outside. Found by the name the task list shows.
window=$(xdotool search --onlyvisible --name '^dualclock$' | head -n1) || true
[[ -n $window ]] || fail "no saver window named dualclock: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '
' ',')"
xdotool key space
for _ in $(seq 100); do
  kill -0 "$saver_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$saver_pid" 2>/dev/null && fail "a key did not end the saver"
status=0
wait "$saver_pid" || status=$?
((status == 0)) || fail "status $status after a key"
[[ ! -e $lock ]] || fail "the lock file is left"
echo "saver: ok"

# Started again: moving the pointer in a band leaves it running, over the armed picture ends
# it, with status 0 and the lock gone.
xdotool mousemove 20 20
WINE_RUN_DISPLAY=$display TZ=UTC DUALCLOCK_TEST_EPOCH=$epoch \
  "$wine_run" "$prefix" "$folder/dualclock.scr" /s >>"$work/wine.log" 2>&1 &
saver_pid=$!
pids+=("$saver_pid")
for _ in $(seq 300); do
  [[ -e $lock ]] && break
  sleep 0.1
done
sleep 3  # five ticks of 300 ms and more
xdotool mousemove 60 400
sleep 1
kill -0 "$saver_pid" 2>/dev/null || fail "a move in the band ended the saver"
xdotool mousemove 640 360
sleep 0.2
xdotool mousemove 700 300
for _ in $(seq 100); do
  kill -0 "$saver_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$saver_pid" 2>/dev/null && fail "moving the pointer over the picture did not end the saver"
status=0
wait "$saver_pid" || status=$?
((status == 0)) || fail "status $status after a pointer move"
[[ ! -e $lock ]] || fail "the lock file is left after a pointer move"
echo "pointer: ok"

# A link at the lock file's name, as someone who can write the folder could put there (one
# of the file system underneath: wine 8 makes no Windows link): refused, one line, status 1,
# the link and its target kept.
printf 'private\n' >"$work/private.txt"
ln -s "$work/private.txt" "$lock"
link_status=0
WINE_RUN_DISPLAY=$display timeout 20 "$wine_run" "$prefix" "$folder/dualclock.scr" /s \
  >"$work/link.err" 2>&1 || link_status=$?
((link_status == 1)) || fail "a link at the lock's name: status $link_status"
grep -q "^dualclock: cannot create lock file .*dualclock.in1: it is a link" "$work/link.err" ||
  fail "no line for the link: $(cat "$work/link.err")"
[[ -L $lock ]] || fail "the link was removed"
[[ $(cat "$work/private.txt" 2>/dev/null) == private ]] || fail "the link's target was changed"
rm "$lock"
echo "link: ok"

# /p with the desktop window or with none: nothing it may draw into, status 1 at once.
desktop=$(WINE_RUN_DISPLAY=$display timeout 60 "$wine_run" "$prefix" "$preview_host" \
  --print-desktop | tr -d '\r')
[[ $desktop =~ ^[0-9]+$ ]] || fail "no desktop window handle: $desktop"
for window in "$desktop" ""; do
  started=$SECONDS
  p_status=0
  # shellcheck disable=SC2086 # no window: no argument at all
  WINE_RUN_DISPLAY=$display timeout 30 "$wine_run" "$prefix" "$folder/dualclock.scr" /p $window \
    >>"$work/wine.log" 2>&1 || p_status=$?
  ((p_status == 1)) || fail "/p ${window:-alone}: status $p_status, expected 1"
  ((SECONDS - started <= 10)) || fail "/p ${window:-alone} took $((SECONDS - started)) s"
done
[[ ! -e $lock ]] || fail "/p left a lock file"
echo "preview refused: ok"

# The preview in a window the helper makes: a child over its whole client area, no lock, no
# input, gone with the window. Wine shows no child window of another process, so its
# pixels are not looked for here.
host_status=0
WINE_RUN_DISPLAY=$display TZ=UTC DUALCLOCK_TEST_EPOCH=$epoch timeout 120 \
  "$wine_run" "$prefix" "$preview_host" "$folder/dualclock.scr" "$lock" 6 \
  >"$work/host.out" 2>"$work/host.err" || host_status=$?
((host_status == 0)) || fail "preview: $(cat "$work/host.err")"
grep -q '^host ' "$work/host.out" || fail "the preview's host made no window"
echo "preview: ok"
