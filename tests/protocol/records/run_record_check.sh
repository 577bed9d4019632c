#!/usr/bin/env bash
# Runs record_check.js with Node.js: skipped (status 77) with a message where
# node or the SGF parser (npm ci in this folder) is missing.
# Usage: run_record_check.sh HEXGAME WORK-DIRECTORY
set -u
here="$(cd "$(dirname "$0")" && pwd)"
node_program="$(command -v node || command -v nodejs || true)"
if [ -z "$node_program" ]; then
  echo "SKIP: node is not installed (Debian: apt-get install nodejs npm)"
  exit 77
fi
if [ ! -f "$here/node_modules/@sabaki/sgf/package.json" ]; then
  echo "SKIP: the SGF parser is not installed: run npm ci in $here"
  exit 77
fi
rm -rf "$2"
exec "$node_program" "$here/record_check.js" "$1" "$2"
