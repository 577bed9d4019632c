#!/bin/sh
# Plays the games the pattern weights are fitted on (data/patterns/): falcon
# against itself, level 6, 1 s a move, one thread, every opening cell with
# both colours (every STRIDE-th cell for SIZE:STRIDE) on each board size
# given, JOBS games at once. Each log is written as its games end, then
# sorted into game order (the order pattern_train's hold-out counts in).
#
#   bench/selfplay_patterns.sh HEXGAME JOBS SIZE[:STRIDE]...
#   e.g. bench/selfplay_patterns.sh build/hexgame 4 11 9 13:2
set -eu
engine=$1
jobs=$2
shift 2
E="$engine --htp --opponent=falcon --level=6 --think=1 --threads=1"
for arg in "$@"; do
    n=${arg%%:*}
    stride=1
    [ "$arg" = "$n" ] || stride=${arg#*:}
    log=data/patterns/own-$n.log
    python3 bench/htp_match.py --engine-a "$E" --engine-b "$E" --size "$n" --stride "$stride" \
        --move-limit 1.5 --overrun count --jobs "$jobs" --quiet --log "$log.part"
    sort -t= -k2,2n "$log.part" > "$log"
    rm "$log.part"
done
