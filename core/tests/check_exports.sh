#!/bin/sh
# check_exports.sh FILE SYMBOL... : the dynamic symbols FILE defines are exactly SYMBOL...
set -eu
file=$1
shift
expected=$(printf '%s\n' "$@" | sort)
actual=$(nm -D --defined-only "$file" | awk '{print $3}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exported by $file:"; echo "$actual"
  echo "expected:"; echo "$expected"
  exit 1
fi
