#!/bin/sh
# Rebuilds falcon's pattern weights (falcon/pattern_weights.cpp) from the
# games committed in data/patterns/: builds bench/pattern_train in
# build-patterns/ and runs it on them. Run from anywhere; it works in the
# repository root. The table's header names the command below and the
# inputs' SHA-256, which tests/pattern_inputs_check.py compares with the
# committed files. The fit reads each game up to its first position that
# falcon's analysis proves (--decided), so the same bytes come back only
# from the same analysis.
#
#   bench/rebuild_patterns.sh
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-patterns -DCMAKE_BUILD_TYPE=Release -DHEXGAME_BENCHMARK=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-patterns --target pattern_train -j "${JOBS:-2}" >/dev/null
build-patterns/bench/pattern_train --iterations 15 --least 10 --hold-out 10 --decided --out falcon/pattern_weights.cpp data/patterns/own-9.log data/patterns/own-11.log data/patterns/own-13.log
