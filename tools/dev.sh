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

# What building and running need; the tests add their tools.
run_packages=(
  build-essential cmake ninja-build pkg-config libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-tools-dev qt6-l10n-tools
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libstb-dev
  fonts-dejavu-core
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev clang-format clang libclang-rt-dev dpkg-dev
  xvfb xauth xdotool faketime x11-apps x11-utils imagemagick util-linux
  weston xautolock x11-xserver-utils lintian openbox tint2 xscreensaver libxcb-xfixes0-dev
  tzdata g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 x11-xkb-utils strace
  unzip locales
)
source tools/packages.sh
if [ "$mode" = run ]; then
  install_missing "${run_packages[@]}"
else
  install_missing "${run_packages[@]}" "${test_packages[@]}"
fi

if [ "$mode" = run ]; then
  # Only the program: the tests' libraries need not be there, and a newer compiler's new
  # warnings must not stop a user's build.
  cmake --preset release -DDUALCLOCK_BUILD_TESTS=OFF -DDUALCLOCK_BUILD_BENCH=OFF \
    -DDUALCLOCK_WERROR=OFF
  cmake --build --preset release --parallel "$(nproc)"
  exec build/dualclock /S
fi

cmake --preset release -DDUALCLOCK_BUILD_TESTS=ON -DDUALCLOCK_BUILD_BENCH=ON -DDUALCLOCK_WERROR=ON
cmake --build --preset release --parallel "$(nproc)"

echo "== Formatting"
mapfile -t sources < <(find core artwork posix qt x11 wayland freetype win32 app tests bench tools \
  \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
clang-format --dry-run --Werror "${sources[@]}"

if [ -x build/bench/tick_bench ]; then
  echo "== Tick benchmark (figures only, not a pass/fail check)"
  build/bench/tick_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi

echo "== Tests: unit, widget, process and end-to-end (Xvfb)"
ctest --preset release

echo "== The Windows build (MinGW-w64), its tests under wine"
cmake --preset windows -DDUALCLOCK_BUILD_TESTS=ON
cmake --build --preset windows --parallel "$(nproc)"
ctest --preset windows
echo "== The zip for Windows users"
rm -rf build-windows/package
cpack --config build-windows/CPackConfig.cmake -B build-windows/package
unzip -l build-windows/package/*.zip
[ "$(unzip -Z1 build-windows/package/*.zip | sort | tr '\n' ' ')" = "INSTALL.txt dualclock.scr " ] || {
  echo "dualclock: the Windows zip does not hold exactly dualclock.scr and INSTALL.txt" >&2
  exit 1
}

echo "== The 32-bit Windows build: built, zipped and its resources read (no 32-bit wine to run it)"
cmake --preset windows-i686
cmake --build --preset windows-i686 --parallel "$(nproc)"
rm -rf build-windows-i686/package
cpack --config build-windows-i686/CPackConfig.cmake -B build-windows-i686/package
unzip -l build-windows-i686/package/*.zip
# The 64-bit test reads a 32-bit program's resources as well: they are data to it.
(
  prefix=$PWD/build-windows/wine-prefix reader=$PWD/build-windows/tests/win32/win_resources_test.exe
  cd build-windows-i686
  timeout 120 ../tests/win32/wine_run.sh "$prefix" "$reader" dualclock.scr
)

echo "== The Debian package, checked by lintian (errors and warnings fail)"
rm -rf build/package build/package-again
cpack -G DEB --config build/CPackConfig.cmake -B build/package
lintian --fail-on error,warning --info build/package/*.deb
echo "== A second build of the same tree gives the same package, byte for byte"
sleep 1 # a time stamp taken from the clock would differ
cpack -G DEB --config build/CPackConfig.cmake -B build/package-again
cmp build/package/*.deb build/package-again/*.deb

echo "== The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan

echo "== Fuzzing, each target for a bounded time"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"
ctest --preset fuzz
