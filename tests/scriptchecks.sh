# The checks the shell tests share: each failure named and counted, and
# whether a file holds a line.
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
expect() {  # expect FILE PATTERN WHAT
  grep -q -- "$2" "$1" || fail "$3: no line \"$2\" in $1"
}
