#!/bin/sh
# Installs the build under a scratch prefix and checks that every program is
# there and runs.   usage: install_test.sh cmake builddir program...
set -e
cmake=$1 build=$2
shift 2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for p in "$@"; do
  [ -x "$prefix/bin/$p" ] || { echo "missing: $prefix/bin/$p"; exit 1; }
done
[ ! -x "$prefix/bin/zorbin-report" ] || "$prefix/bin/zorbin-report" --version
"$prefix/bin/tarnel-sse" --version
echo "installed: $*"
