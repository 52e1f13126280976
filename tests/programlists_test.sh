#!/bin/sh
# The lists of programs written for people and scripts hold every program of
# the suite that they should, as the build lists them (PROGRAMS: "NAME WIDTH
# KIND WINDOWS" a line, from cmake/cpubuilds.cmake and cmake/programs.cmake):
# the fleet job's programs (every benchmark, in the build's order, and the
# AArch64 builds of cmake/cpubuilds.cmake), the
# docs' tables of programs and of Windows programs, the Windows zip's
# README.txt, and bench/cpu (every CPU build). A new program that one of them
# leaves out is named here.
# usage: programlists_test.sh PROGRAMS SOURCE-DIR
. "$(dirname "$0")/scriptchecks.sh"
programs=$1 top=$2
[ -s "$programs" ] || { echo "no program list $programs"; exit 2; }

benchmarks=$(awk '$3 != "tool" { printf "%s%s", s, $1; s = " " }' "$programs")
fleet=$(sed -n 's/^programs="\(.*\)"$/\1/p' "$top/fleet/zorbin.sbatch")
[ "$fleet" = "$benchmarks" ] || fail "fleet/zorbin.sbatch's programs are \"$fleet\", the build's benchmarks \"$benchmarks\""
# The AArch64 builds the fleet job runs, against their table.
armfleet=$(sed -n 's/^armbuilds="\(.*\)"$/\1/p' "$top/fleet/zorbin.sbatch")
armtable=$(sed -n '/^set(SUITE_ARM_CPU_BUILDS/,/)$/s/^ *"\([a-z0-9-]*\)|.*/\1/p' "$top/cmake/cpubuilds.cmake" | tr '\n' ' ' | sed 's/ $//')
[ -n "$armtable" ] && [ "$armfleet" = "$armtable" ] ||
  fail "fleet/zorbin.sbatch's AArch64 builds are \"$armfleet\", cmake/cpubuilds.cmake's \"$armtable\""

while read -r name width kind windows; do
  grep -q "^| \`$name\` |" "$top/docs/programs.md" || fail "docs/programs.md's table of programs has no line for $name"
  if [ "$windows" = yes ]; then
    grep -q "^|.*\`$name\.exe\`" "$top/docs/windows.md" || fail "docs/windows.md's table of Windows programs has no $name.exe"
    grep -q "\<$name\.exe\>" "$top/windows/README.txt" || fail "windows/README.txt names no $name.exe"
  fi
  if [ "$kind" = cpu ]; then
    grep -q -- "\<$name\>" "$top/bench/cpu" || fail "bench/cpu does not name $name"
  fi
done <"$programs"

[ $failures -eq 0 ] && echo "ok: every list names the suite's programs"
exit $((failures > 0))
