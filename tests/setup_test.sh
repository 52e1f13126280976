#!/bin/sh
# scripts/setup on a system without apt: with every tool of the main job it
# says nothing and ends with 0; without ninja it names the packages of the
# group and ends with 1; the log reader's tier without gnuplot names its
# group alone. The system is a folder of links to the tools here,
# standing first on a PATH that holds nothing else.   usage: setup_test.sh SOURCEDIR
set -e
source=$1
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
for t in sh cat mkdir id cmake g++ objdump printf; do
  ln -s "$(command -v "$t")" "$tools/$t"
done
# The compiler finds its own programs by its own path.
ninja=$(command -v ninja)
out=$(PATH="$tools" "$tools/sh" "$source/scripts/setup" main 2>&1) && status=0 || status=$?
[ "$status" -eq 1 ] || { echo "without ninja: status $status, not 1: $out"; exit 1; }
[ "$out" = "scripts/setup: missing the compilers and build tools: install cmake ninja-build g++ binutils" ] ||
  { echo "without ninja, it said: $out"; exit 1; }
ln -s "$ninja" "$tools/ninja"
out=$(PATH="$tools" "$tools/sh" "$source/scripts/setup" main 2>&1) && status=0 || status=$?
[ "$status" -eq 0 ] && [ -z "$out" ] || { echo "with every tool: status $status: $out"; exit 1; }
out=$(PATH="$tools" "$tools/sh" "$source/scripts/setup" report 2>&1) && status=0 || status=$?
[ "$status" -eq 1 ] && [ "$out" = "scripts/setup: missing the log reader's JSON library and plotter: install nlohmann-json3-dev gnuplot-nox" ] ||
  { echo "the reader's tier without gnuplot: status $status: $out"; exit 1; }
echo "setup without apt: names what is missing, and is silent when nothing is"
