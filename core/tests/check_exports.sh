#!/bin/sh
# check_exports.sh FILE SYMBOL...        : the dynamic symbols FILE defines are exactly SYMBOL...
# check_exports.sh FILE --only SYMBOL... : of the lv* symbols FILE defines, exactly SYMBOL...
# (a program also defines the C run-time's own dynamic symbols, which the first form would list)
set -eu
file=$1
shift
filter=cat
if [ "${1:-}" = "--only" ]; then
  filter="grep ^lv"
  shift
fi
expected=$(printf '%s\n' "$@" | sort)
actual=$(nm -D --defined-only "$file" | awk '{print $3}' | $filter | sort)
if [ "$actual" != "$expected" ]; then
  echo "exported by $file:"; echo "$actual"
  echo "expected:"; echo "$expected"
  exit 1
fi
