#!/usr/bin/env bash
# The game under a small address-space limit (ulimit -v), as a shared or
# constrained machine gives it: the dialogue without falcon needs none of
# falcon's arena; falcon's seat, refused its memory, says so and exits with
# status 2 before the game; and the protocol, whose reader thread cannot get
# its stack, says in the controller's log that the interrupt is lost while
# it answers every command.
# Usage: address_space_check.sh HEXGAME
game=$1
failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
moves=$'1a\n2c\n3c\n4b\n3d\n4e\n'

# The same kestrel game without a limit and with one that leaves no room for
# the arena (224 MiB).
printf '%s' "$moves" | "$game" 5 >"$work/free.out" 2>&1
( ulimit -v 240000; printf '%s' "$moves" | "$game" 5 >"$work/limited.out" 2>&1; echo $? >"$work/limited.status" )
check "a kestrel game under 240,000 KiB: the same bytes as without a limit" cmp -s "$work/free.out" "$work/limited.out"
check "a kestrel game under 240,000 KiB: status 1 after the game" test "$(cat "$work/limited.status")" = 1
( ulimit -v 240000; "$game" --version >"$work/version.out" 2>&1; echo $? >"$work/version.status" )
check "--version under 240,000 KiB" test "$(cat "$work/version.status")" = 0

# falcon's seat refused its arena: the notice, status 2, nothing played.
( ulimit -v 240000; printf '%s' "$moves" | "$game" --opponent=falcon 5 >"$work/falcon.out" 2>"$work/falcon.err"
  echo $? >"$work/falcon.status" )
# "hexgame: 探索に使うメモリを確保できません"
notice=$(printf 'hexgame: \x92T\x8d\xf5\x82\xc9\x8eg\x82\xa4\x83\x81\x83\x82\x83\x8a\x82\xf0\x8am\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1')
check "falcon without its memory: status 2" test "$(cat "$work/falcon.status")" = 2
check "falcon without its memory: the notice on standard error" grep -qF -- "$notice" "$work/falcon.err"
check "falcon without its memory: nothing on standard output" test ! -s "$work/falcon.out"

# A thread's stack of 1 GiB (glibc takes the stack limit as a thread's) under
# an address space of about 600 MiB: the arena fits, the reader thread does
# not. Every command is answered, and the log says what is lost.
# Where the hard limit keeps the stack below 1 GiB, that part is skipped.
if ( ulimit -s 1048576 ) 2>/dev/null; then
    ( ulimit -s 1048576; ulimit -v 600000
      printf 'boardsize 3\ngenmove b\nquit\n' | "$game" --htp --opponent=falcon --level=1 >"$work/htp.out" 2>"$work/htp.err"
      echo $? >"$work/htp.status" )
    check "the protocol without its reader thread: status 0" test "$(cat "$work/htp.status")" = 0
    check "the protocol without its reader thread: three answers" test "$(grep -c '^=' "$work/htp.out")" = 3
    check "the protocol without its reader thread: the log says the interrupt is lost" \
        grep -q "no thread could be started to read the controller's interrupt" "$work/htp.err"
else
    echo "skipped: the stack limit cannot be raised to 1 GiB here"
fi

[ "$failures" -eq 0 ]
