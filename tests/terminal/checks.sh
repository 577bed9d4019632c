# shellcheck shell=bash
# Counted checks for the shell tests, meant to be sourced.
# check DESCRIPTION COMMAND... runs the command, records whether it succeeded
# and returns its verdict, so that `check ... || cat LOG` shows the log of a
# failed check; finish_checks reports the counts and fails when any check
# failed.
failures=0
passes=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
        return 1
    fi
}
finish_checks() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
