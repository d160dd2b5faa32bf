#!/usr/bin/env bash
# What the running saver keeps resident, file by file, from /proc/PID/smaps. Not a test: it
# prints figures.
#
#   bench/memory.sh [--size WxH] [--pid PID] [path/to/dualclock]
#
# Starts the saver on a fresh Xvfb (default 1920x1080) and reads its mappings once it has
# armed (after 3 s), or reads those of a running process with --pid. Per mapped file, and
# for anonymous memory: resident (Rss), proportional (Pss: shared pages divided among the
# processes that map them) and private kB, and which mapped objects list it as needed; a
# library that none of them needs was loaded at run time (a Qt plugin, say). Then the
# groups later work may want to drop: QtWidgets, ICU, GL, D-Bus, image format plugins,
# each with the libraries that only its members need.
# Rss is what VmRSS adds up; Private counts the pages no other process maps.
set -euo pipefail

exe=build/dualclock
size=1920x1080
pid=
positional=()
while (($#)); do
  case $1 in
    --size | --pid)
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
warmup=3

[[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: size must be WxH, e.g. 3840x2160" >&2; exit 2; }
source "$(dirname "$0")/../tools/xvfb.sh"
source "$(dirname "$0")/measure.sh"
command -v readelf >/dev/null || { echo "$0: readelf is missing" >&2; exit 1; }

if [[ -z $pid ]]; then
  require "$exe" Xvfb
  start_x memory
  start_saver memory
  pid=$saver
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "$0: the saver ended during the warm-up" >&2; exit 1; }
  printf 'saver on %s, %s s after start\n' "$size" "$warmup"
else
  [[ $pid =~ ^[0-9]+$ && -r /proc/$pid/smaps ]] || { echo "$0: no process $pid to read" >&2; exit 1; }
  printf 'process %s (%s)\n' "$pid" "$(cat "/proc/$pid/comm")"
fi

# One copy of both, so that the table and VmRSS describe the same moment.
cp "/proc/$pid/smaps" "$work/smaps"
vmrss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")

# Which mapped objects need which: "soname needer" lines, from each object's dynamic section.
: >"$work/needs"
: >"$work/sonames"
awk '/^[0-9a-f]+-[0-9a-f]+ / && $6 ~ /^\// { print $6 }' "$work/smaps" | sort -u |
  while read -r object; do
    [[ -r $object ]] || continue
    readelf -d "$object" 2>/dev/null | awk -v o="$object" '
      /\(NEEDED\)/ { gsub(/.*\[|\].*/, ""); print $0, o >> needs }
      /\(SONAME\)/ { gsub(/.*\[|\].*/, ""); print o, $0 >> sonames }' \
      needs="$work/needs" sonames="$work/sonames" || true
  done

printf '%-44s %9s %9s %9s  %s\n' "mapped file" "Rss kB" "Pss kB" "Private" "needed by"
awk -v needs="$work/needs" -v sonames="$work/sonames" -v vmrss="$vmrss" '
  BEGIN {
    while ((getline line < sonames) > 0) { split(line, f, " "); soname[f[1]] = f[2] }
    while ((getline line < needs) > 0) {
      split(line, f, " ")
      needers[f[1]] = (f[1] in needers) ? needers[f[1]] " " f[2] : f[2]
    }
  }
  /^[0-9a-f]+-[0-9a-f]+ / {
    name = $6
    if (name == "") name = "[anonymous]"
    if (!(name in rss)) order[++count] = name
    next
  }
  $1 == "Rss:" { rss[name] += $2 }
  $1 == "Pss:" { pss[name] += $2 }
  $1 == "Private_Clean:" || $1 == "Private_Dirty:" { private[name] += $2 }
  function short(p) { sub(/.*\//, "", p); return p }
  # The paths of the mapped objects that need p, space-separated.
  function needed_by(p,    s) {
    s = (p in soname) ? soname[p] : short(p)
    return (s in needers) ? needers[s] : ""
  }
  function describe(p,    list, n, i, text) {
    if (p !~ /^\//) return ""
    n = split(needed_by(p), list, " ")
    if (n == 0) return (p ~ /\.so/ && p !~ /\/locale\/|\/gconv\//) ? "(loaded at run time)" : ""
    for (i = 1; i <= n && i <= 3; i++) text = text (i > 1 ? ", " : "") short(list[i])
    if (n > 3) text = text sprintf(" and %d more", n - 3)
    return text
  }
  function root_group(p) {
    if (p ~ /libQt6Widgets/) return "QtWidgets"
    if (p ~ /libicu/) return "ICU"
    if (p ~ /lib(OpenGL|GL|GLX|GLdispatch|EGL)\.so/) return "GL"
    if (p ~ /libQt6DBus|libdbus-1/) return "D-Bus"
    if (p ~ /\/plugins\/imageformats\//) return "image format plugins"
    if (p ~ /\/plugins\/platforms\//) return "platform plugin"
    if (p ~ /\/fontconfig\/|\/fonts\//) return "fonts and font caches"
    if (p ~ /^\[/) return "anonymous, heap and stack"
    return ""
  }
  END {
    for (i = 1; i <= count; i++) {
      p = order[i]
      printf "%d\t%-44s %9d %9d %9d  %s\n", rss[p], short(p), rss[p], pss[p], private[p], describe(p) | "sort -rn | cut -f2-"
      total += rss[p]; totalpss += pss[p]; totalprivate += private[p]
      group[p] = root_group(p)
    }
    close("sort -rn | cut -f2-")
    printf "%-44s %9d %9d %9d  (VmRSS %d kB = %.1f MB)\n", "all", total, totalpss, totalprivate, vmrss, vmrss / 1024
    # A library that only members of a group need goes with the group.
    do {
      changed = 0
      for (i = 1; i <= count; i++) {
        p = order[i]
        if (group[p] != "" || (n = split(needed_by(p), list, " ")) == 0) continue
        g = group[list[1]]
        for (j = 2; j <= n && g != ""; j++) if (group[list[j]] != g) g = ""
        if (g != "") { group[p] = g; changed = 1 }
      }
    } while (changed)
    printf "\n%-44s %9s %9s %9s  %s\n", "group (with what only it needs)", "Rss kB", "Pss kB", "Private", "members"
    for (i = 1; i <= count; i++) {
      p = order[i]; g = group[p]
      if (g == "") continue
      if (!(g in grss)) gorder[++groups] = g
      grss[g] += rss[p]; gpss[g] += pss[p]; gprivate[g] += private[p]
      if (g !~ /anonymous|fonts/) members[g] = members[g] (members[g] == "" ? "" : ", ") short(p)
    }
    for (i = 1; i <= groups; i++) {
      g = gorder[i]
      printf "%-44s %9d %9d %9d  %s\n", g, grss[g], gpss[g], gprivate[g], members[g]
    }
  }' "$work/smaps"
