#!/usr/bin/env bash
# The zip for users as cpack makes it: exactly dualclock.scr and INSTALL.txt at its top,
# the text with CR LF line ends and the version filled in, and the program in it, stripped,
# still carrying its version information, icon and manifest.
# package_test.sh CPACK CPACK_CONFIG VERSION OBJDUMP WINE_RUN PREFIX RESOURCES_TEST
set -euo pipefail
cpack=$1 config=$2 version=$3 objdump=$4 wine_run=$5 prefix=$6 resources_test=$7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

timeout 120 "$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zips=("$work"/out/*.zip)
[[ ${#zips[@]} == 1 && -f ${zips[0]} ]] || fail "not one zip: ${zips[*]}"
[[ $(basename "${zips[0]}") == dualclock-"$version"-windows-x*.zip ]] ||
  fail "unexpected name $(basename "${zips[0]}")"

listed=$(unzip -Z1 "${zips[0]}" | sort | tr '\n' ' ')
[[ $listed == "INSTALL.txt dualclock.scr " ]] || fail "the zip holds: $listed"

unzip -q "${zips[0]}" -d "$work/x"
text=$work/x/INSTALL.txt
lines=$(wc -l <"$text")
crlf=$(grep -c $'\r$' "$text" || true)
((lines > 5)) || fail "INSTALL.txt has only $lines lines"
[[ $crlf == "$lines" ]] || fail "INSTALL.txt: $crlf of $lines lines end in CR LF"
grep -q "dualclock $version " "$text" || fail "INSTALL.txt does not name version $version"
! grep -q @ "$text" || fail "INSTALL.txt keeps a placeholder"
for word in Install System32 dualclock.in1.ini '%APPDATA%'; do
  grep -qF "$word" "$text" || fail "INSTALL.txt does not mention $word"
done

symbols=$("$objdump" -t "$work/x/dualclock.scr" | grep -c '^\[' || true)
[[ $symbols == 0 ]] || fail "dualclock.scr in the zip keeps $symbols symbols"
cd "$work/x"
timeout 120 "$wine_run" "$prefix" "$resources_test" dualclock.scr ||
  fail "dualclock.scr in the zip lost its resources"
echo "package test: ${zips[0]##*/} holds $listed"
