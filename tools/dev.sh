#!/usr/bin/env bash
# Installs what is missing, builds into build/ and then either starts the saver (run)
# or runs every test (test): the Release build's, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then the fuzzers
# (build-fuzz/, clang), each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
case "$mode" in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  fonts-dejavu-core
  googletest libgtest-dev libbenchmark-dev clang-format clang libclang-rt-dev dpkg-dev
  xvfb xauth xdotool faketime x11-apps x11-utils imagemagick
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset release
cmake --build --preset release --parallel "$(nproc)"

if [ "$mode" = run ]; then
  exec build/dualclock /S
fi

echo "== Formatting"
mapfile -t sources < <(find app time settings saver dialog platform tests bench tools \
  \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
clang-format --dry-run --Werror "${sources[@]}"

if [ -x build/bench/tick_bench ]; then
  echo "== Tick benchmark (figures only, not a pass/fail check)"
  build/bench/tick_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi

echo "== Tests: unit, widget, process and end-to-end (Xvfb)"
ctest --preset release

echo "== The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan

echo "== Fuzzing, each target for a bounded time"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"
ctest --preset fuzz
