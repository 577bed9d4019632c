#!/usr/bin/env bash
# The Windows leg of the tests: cross-builds the game and its tests with
# MinGW-w64 (cmake/mingw-w64-x86_64.cmake) and runs them under Wine through
# ctest, the transcripts byte for byte against the same expected files as on
# Linux.
#
#   tests/windows/wine_leg.sh [BUILD-DIRECTORY [CMAKE-OPTION...]]
#
# BUILD-DIRECTORY defaults to build-windows; the CMake options (for example
# -DHEXGAME_WERROR=ON) are passed on to the configuration.
#
# Needs g++-mingw-w64-x86-64-posix, wine, wine64, cmake, make, libgtest-dev
# (GoogleTest's sources are built for Windows) and, for the console test,
# tmux. Wine's prefix lives in BUILD-DIRECTORY/wineprefix (about 700 MB).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$source_dir/build-windows}
shift $(( $# > 0 ? 1 : 0 ))
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

export WINEPREFIX="$build_dir/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here uses .NET or HTML, and asking for them
# would wait for a download.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Wine's background services (wineserver, services.exe and the rest) inherit
# the standard streams of the run that starts them and outlive it: a harness
# that reads a test's output to its end would wait for them. So they are
# started here once, with every stream on /dev/null, and the server is kept
# running until the leg ends.
started=$(date +%s)
mkdir -p "$WINEPREFIX"
# (A server already running for this prefix is kept and serves as well.)
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
wine wineboot --init </dev/null >/dev/null 2>&1
echo "wine prefix ready in $(( $(date +%s) - started )) s"

cmake -S "$source_dir" -B "$build_dir" --toolchain "$source_dir/cmake/mingw-w64-x86_64.cmake" "$@"
# As many jobs as CTEST_PARALLEL_LEVEL asks for (.ci/run: the cores), else 2.
cmake --build "$build_dir" -j"${CTEST_PARALLEL_LEVEL:-2}"
# A test whose program Wine itself fails to run ("wine client error: ...:
# write: Bad file descriptor", seen once on a loaded machine, the test's own
# output all passed) is run once more; a test that fails twice fails the leg.
ctest --test-dir "$build_dir" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-2}" --repeat until-pass:2

# The zip a Windows user unpacks: the game and README.txt in one folder. The
# unpacked game plays a whole transcript under Wine, byte for byte.
# Named by this build's version: zips of older versions may lie beside it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
package=$build_dir/hexgame-$version-windows-x86_64.zip
rm -f "$package"
(cd "$build_dir" && cpack -G ZIP >/dev/null)
if [ -z "$version" ] || [ ! -f "$package" ]; then
    echo "FAIL: cpack made no $(basename "$package")"
    exit 1
fi
rm -rf "$build_dir/unpacked"
mkdir -p "$build_dir/unpacked"
(cd "$build_dir/unpacked" && cmake -E tar xf "$package")
contents=$(cd "$build_dir/unpacked" && find . -type f | sort | tr '\n' ' ')
folder=$(basename "$package" .zip)
if [ "$contents" != "./$folder/README.txt ./$folder/hexgame.exe " ]; then
    echo "FAIL: the zip holds $contents"
    exit 1
fi
case=$source_dir/tests/transcripts/game_walk_wins_size5
mapfile -t args <"$case/args"
status=0
wine "$build_dir/unpacked/$folder/hexgame.exe" "${args[@]}" <"$case/input" \
    >"$build_dir/unpacked/output" 2>/dev/null || status=$?
if [ "$status" != 1 ] || ! cmp "$case/expected" "$build_dir/unpacked/output"; then
    echo "FAIL: the game from the zip (status $status) does not play game_walk_wins_size5"
    exit 1
fi
echo "package: $(basename "$package") holds hexgame.exe and README.txt; the unpacked game plays a whole game"
echo "windows leg: $(( $(date +%s) - started )) s"
