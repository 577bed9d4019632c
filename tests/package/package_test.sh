#!/usr/bin/env bash
# The Debian package as a player gets it: built by dpkg-buildpackage from a
# copy of the sources, accepted by lintian without an error or a warning,
# installed with apt-get, played from /usr/games, its manual page read with
# man, and purged again with nothing of it left behind.
#
# It installs and removes a package on this machine, so it runs only as root
# (CI is root on a throwaway machine) and is never part of ctest. It skips,
# with exit status 77, where it is not root, where apt-get is missing, and
# where hexgame is already on the system (it would replace and then remove
# it).
#
# Usage: tests/package/package_test.sh [WORK_DIR]   (default: build-package)
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$source_dir/build-package}
# The steps below run in other folders: a relative folder is taken from here.
case $work in
/*) ;;
*) work=$PWD/$work ;;
esac

skip() {
    echo "package test skipped: $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "it installs and removes a package, which needs root"
command -v apt-get >/dev/null || skip "apt-get is missing (not a Debian system?)"
if dpkg-query -W -f='${Status}' hexgame 2>/dev/null | grep -q 'installed\|config-files'; then
    skip "the package hexgame is already installed here; the test would replace and remove it"
fi
[ ! -e /usr/games/hexgame ] || skip "/usr/games/hexgame already exists; the test would replace and remove it"
for tool in dpkg-buildpackage dh lintian man; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (apt-get install dpkg-dev debhelper lintian man-db)"; exit 1; }
done

# shellcheck source=tests/terminal/checks.sh
source "$source_dir/tests/terminal/checks.sh"

version=$(cd "$source_dir" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=hexgame_${version}_${arch}.deb
echo "package test: hexgame $version for $arch in $work"

# Ends the test early when a step that the rest depends on failed.
give_up() {
    echo "FAIL: $1; the steps after it were not run"
    failures=$((failures + 1))
    finish_checks
    exit 1
}

rm -rf "$work"
mkdir -p "$work/src"
build_tree=$work/src/hexgame-$version

# The sources as git has them (tracked files and new ones it does not
# ignore), so no build folder of the checkout ends up in the source package.
mkdir -p "$build_tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 cp --parents -t "$build_tree")
else
    (cd "$source_dir" && tar --exclude=./.git --exclude='./build*' -cf - .) | tar -C "$build_tree" -xf -
fi
check "the sources are copied" [ -x "$build_tree/debian/rules" ]

# The test suite has run from the checkout already (the README's test
# command): nocheck leaves it out of this build. debhelper takes flags set
# in the environment (CI sets CXXFLAGS=-Werror) in place of Debian's own
# hardening flags; handed over as DEB_*_APPEND they come after them instead.
for flags in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
    if [ -n "${!flags+set}" ]; then
        export "DEB_${flags}_APPEND=${!flags}"
        unset "$flags"
    fi
done
(cd "$build_tree" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -j2 -Pnocheck) \
    >"$work/build.log" 2>&1
status=$?
check "dpkg-buildpackage builds the source and binary packages" [ $status = 0 ]
[ $status = 0 ] || { tail -n 40 "$work/build.log"; give_up "the package was not built"; }
[ -f "$work/src/$deb" ] || give_up "$deb was not made (made: $(cd "$work/src" && echo *.deb))"

# lintian on the whole upload: source, binary, debug symbols, build record.
lintian --fail-on error,warning --display-info --pedantic "$work/src/hexgame_${version}_${arch}.changes" \
    >"$work/lintian.log" 2>&1
status=$?
sed 's/^/    lintian: /' "$work/lintian.log"
check "lintian exits with status 0" [ $status = 0 ]
check "lintian reports no error and no warning" [ -z "$(grep -E '^[EW]: ' "$work/lintian.log")" ]

# What the package says of itself.
field() { dpkg-deb -f "$work/src/$deb" "$1"; }
check "the package's section is games" [ "$(field Section)" = games ]
check "the package's priority is optional" [ "$(field Priority)" = optional ]
check "the package names a maintainer with an address" grep -q '<.*@.*>' <<<"$(field Maintainer)"
check "the package describes the game" grep -q 'hexagonal cells' <<<"$(field Description)"
dpkg-deb -x "$work/src/$deb" "$work/unpacked"
shlibs=$(cd "$build_tree" && dpkg-shlibdeps -O -e"$work/unpacked/usr/games/hexgame" 2>"$work/shlibdeps.err")
check "the dependencies are the ones dpkg-shlibdeps finds in the binary" \
    [ "$(field Depends)" = "${shlibs#shlibs:Depends=}" ]
echo "    Depends: $(field Depends)"
check "the copyright file is in the machine-readable format" \
    [ "$(zcat -f "$work/unpacked/usr/share/doc/hexgame/copyright" | head -n 1)" = \
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]
# The licence text in the copyright file is LICENSE's, word for word.
awk 'text { sub(/^ /, ""); sub(/^\.$/, ""); print } prev == "" && /^License: Expat$/ { text = 1 } { prev = $0 }' \
    "$source_dir/debian/copyright" >"$work/copyright-licence.txt"
sed -n '/^Permission/,$p' "$source_dir/LICENSE" >"$work/license-text.txt"
check "debian/copyright carries LICENSE's terms" cmp -s "$work/copyright-licence.txt" "$work/license-text.txt"
check "debian/copyright names LICENSE's holder" \
    grep -qF "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$source_dir/debian/copyright"

# Installed with apt-get, as a player does. Whatever happens next, the
# package does not stay on the machine. apt-get waits for dpkg's lock while
# another apt-get or dpkg holds it.
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"
}
installed=no
purge_if_left() {
    if [ $installed = yes ] && dpkg-query -W -f='${Status}' hexgame 2>/dev/null | grep -q 'installed\|config-files'; then
        echo "the test did not finish: purging hexgame"
        apt_get purge -y hexgame >/dev/null 2>&1
    fi
}
trap purge_if_left EXIT
installed=yes
apt_get install -y "$work/src/$deb" >"$work/install.log" 2>&1
status=$?
check "apt-get installs the package" [ $status = 0 ]
[ $status = 0 ] || { tail -n 30 "$work/install.log"; give_up "the package was not installed"; }
check "dpkg has the package installed" \
    [ "$(dpkg-query -W -f='${Status} ${Version}' hexgame)" = "install ok installed $version" ]
dpkg-query -L hexgame >"$work/listed.txt"
for path in /usr/games/hexgame /usr/share/man/man6/hexgame.6.gz /usr/share/doc/hexgame/copyright \
    /usr/share/doc/hexgame/changelog.gz; do
    check "the package installs $path" grep -qx "$path" "$work/listed.txt"
    check "$path is on the disk" [ -f "$path" ]
done
check "the game is executable" [ -x /usr/games/hexgame ]
if grep -qs '^path-exclude=*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
    echo "note: dpkg here is told to leave out manual pages (path-exclude in /etc/dpkg/dpkg.cfg.d/)"
fi
# Which of the listed paths are files, and which directories: the files must
# all go with the package, the directories unless another package has them.
: >"$work/listed-files.txt"
: >"$work/listed-dirs.txt"
while IFS= read -r path; do
    if [ "$path" = /. ]; then
        continue
    elif [ -d "$path" ] && [ ! -L "$path" ]; then
        echo "$path" >>"$work/listed-dirs.txt"
    else
        echo "$path" >>"$work/listed-files.txt"
    fi
done <"$work/listed.txt"

# The installed game: its version (the package's version), and whole piped
# games, byte for byte against the transcripts with their exit status.
/usr/games/hexgame --version >"$work/version.out" 2>&1
status=$?
check "/usr/games/hexgame --version exits with status 0" [ $status = 0 ]
check "/usr/games/hexgame --version names the package's version" [ "$(cat "$work/version.out")" = "hexgame $version" ]
games=0
for case_dir in "$source_dir"/tests/transcripts/game_*/; do
    [ -f "$case_dir/expected" ] || continue
    name=$(basename "$case_dir")
    args=()
    [ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"
    input=/dev/null
    [ -f "$case_dir/input" ] && input=$case_dir/input
    /usr/games/hexgame "${args[@]}" <"$input" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    expected_status=1
    [ -f "$case_dir/status" ] && expected_status=$(cat "$case_dir/status")
    check "$name: the installed game writes the expected bytes" cmp -s "$work/$name.out" "$case_dir/expected"
    cmp -s "$work/$name.out" "$case_dir/expected" || cmp "$work/$name.out" "$case_dir/expected"
    check "$name: the installed game exits with status $expected_status" [ $status = "$expected_status" ]
    games=$((games + 1))
done
check "whole games were played from /usr/games ($games)" [ $games -gt 0 ]

# The manual page as man finds it in section 6, rendered without a warning,
# with every section the page's source has.
check "man finds the page in section 6" [ "$(man -w 6 hexgame 2>/dev/null)" = /usr/share/man/man6/hexgame.6.gz ]
# man-db filters through a seccomp sandbox that some containers refuse. At
# 80 columns man-db reads and keeps preformatted pages in /var/cache/man,
# and an earlier version's page kept there (the installed page has the
# changelog's date, so it looks older) would be shown instead: 100 columns
# formats the installed page itself.
MANWIDTH=100 MAN_DISABLE_SECCOMP=1 man --warnings 6 hexgame >"$work/page.txt" 2>"$work/man.err"
status=$?
check "man 6 hexgame renders the page" [ $status = 0 ]
check "man 6 hexgame warns of nothing" [ ! -s "$work/man.err" ]
[ -s "$work/man.err" ] && sed 's/^/    man: /' "$work/man.err"
sections=$(sed -n 's/^\.SH  *//p' "$source_dir/doc/hexgame.6" | tr -d '"')
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
    check "the page's source has a section $heading" grep -qx "$heading" <<<"$sections"
done
while IFS= read -r heading; do
    check "the rendered page has its section $heading" grep -qx "$heading" "$work/page.txt"
done <<<"$sections"
check "the rendered page names the game" grep -Eq '^ +hexgame +- +connect' "$work/page.txt"

# Purged with apt-get: dpkg forgets the package, and every file it listed is
# gone, with every directory that no other package owns.
apt_get purge -y hexgame >"$work/purge.log" 2>&1
status=$?
check "apt-get purges the package" [ $status = 0 ]
[ $status = 0 ] || tail -n 30 "$work/purge.log"
check "dpkg no longer knows the package" \
    [ -z "$(dpkg-query -W -f='${Status}' hexgame 2>/dev/null | grep 'installed\|config-files')" ]
left=0
while IFS= read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "    left behind: $path"
        left=$((left + 1))
    fi
done <"$work/listed-files.txt"
while IFS= read -r path; do
    if [ -d "$path" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
        echo "    left behind, owned by no package: $path/"
        left=$((left + 1))
    fi
done <"$work/listed-dirs.txt"
check "no file of the package is left ($(wc -l <"$work/listed-files.txt") files listed)" [ $left = 0 ]
check "dpkg keeps no record of the package's files" [ -z "$(ls /var/lib/dpkg/info/hexgame.* 2>/dev/null)" ]

finish_checks
