#!/bin/sh
# Runs a program and writes its exit status into a file, for callers that
# cannot see it otherwise (luit always ends with status 0).
#
# Usage: with_status.sh STATUS_FILE PROGRAM [ARGUMENT...]
status_file=$1
shift
"$@"
echo $? >"$status_file.part"
mv "$status_file.part" "$status_file"
