# shellcheck shell=bash
# What the terminal tests share, meant to be sourced after checks.sh.

# Ends the test as skipped (ctest's SKIP_RETURN_CODE), saying why.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Skips the test unless tmux, python3 and the locale sources are there.
need_tmux_and_locales() {
    command -v tmux >/dev/null || skip "tmux is not installed (Debian package tmux)"
    command -v python3 >/dev/null || skip "python3 is not installed"
    if ! command -v localedef >/dev/null || [ ! -f /usr/share/i18n/charmaps/UTF-8.gz ] ||
        [ ! -f /usr/share/i18n/locales/C ]; then
        skip "locale sources are missing (Debian package locales)"
    fi
}

# build_wide_locale DIR: a locale that counts ambiguous-width characters two
# columns wide, under the name tmux picks for itself (C.UTF-8), in
# DIR/locale for LOCPATH. Fails the test when it cannot be built.
build_wide_locale() {
    local dir=$1 charmaps=${BASH_SOURCE[0]%/*}
    mkdir -p "$dir/locale"
    python3 "$charmaps/wide_charmap.py" /usr/share/i18n/charmaps/UTF-8.gz "$dir/UTF-8-wide" &&
        localedef -c -i C -f "$dir/UTF-8-wide" "$dir/locale/C.UTF-8" >"$dir/localedef.log" 2>&1
    [ -f "$dir/locale/C.UTF-8/LC_CTYPE" ] || {
        cat "$dir/localedef.log"
        echo "FAIL: could not build the wide locale"
        exit 1
    }
}
