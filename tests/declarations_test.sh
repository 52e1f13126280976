#!/bin/sh
# Every line format declared in a header is in its table of declarations,
# which the test of printing and reading back goes through: a format left
# out of the table is named here.
# usage: declarations_test.sh HEADER...
. "$(dirname "$0")/scriptchecks.sh"
for header in "$@"; do
  for name in $(sed -n 's/^constexpr char \([a-z0-9]*\)\[\] =.*/\1/p' "$header"); do
    grep -q "{\"$name\", $name}" "$header" || fail "$header: $name is not in its table of declarations"
  done
done
[ $failures -eq 0 ] && echo "ok: every declaration is in its table"
exit $((failures > 0))
