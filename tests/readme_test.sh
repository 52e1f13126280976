#!/bin/sh
# The README's commands, as a newcomer types them: every line of its code
# blocks that begins with "$ " is run, in order, in a folder of its own whose
# build/ is this build, with what each needs beside it (a log in old/ and in
# new/ for the comparisons); each must end as the README says. The burn-in is
# started, seen to begin its reliability test, and stopped. Then the docs:
# every program, script and zorbin-report command that README.md and docs/
# name in their code blocks must exist.
# usage: readme_test.sh SOURCE-DIR BUILD-DIR
. "$(dirname "$0")/scriptchecks.sh"
top=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
cd "$work" || exit 2

# The comparisons' logs: one table in each machine's folder.
for m in old new; do
  mkdir "$m" && (cd "$m" && "$build/bin/tarnel-sse" R 100 T 2 </dev/null >/dev/null) || fail "no table in $m"
done

sed -n 's/^    \$ //p' "$top/README.md" >commands
[ -s commands ] || fail "README.md shows no command"
n=0
while IFS= read -r command; do
  n=$((n + 1))
  case $command in
    *" M "*)
      # The burn-in, in a folder of its own (its log is cut by the second
      # interrupt): its log begins the reliability test; two interrupts end it.
      mkdir burn.$n && cd burn.$n && ln -s "$build" build || exit 2
      sh -c "exec $command" </dev/null >out.$n 2>&1 &
      pid=$!
      i=0
      while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null && ! grep -q "Reliability Test around" TarnelLog.txt 2>/dev/null; do
        sleep 0.1
        i=$((i + 1))
      done
      kill -INT $pid 2>/dev/null
      sleep 0.2
      kill -INT $pid 2>/dev/null
      wait $pid
      status=$?
      # Status 3 where this processor cannot run the build, which then says why.
      if [ $status -eq 3 ]; then
        grep -q "Cannot run" out.$n || fail "$command: status 3 without its reason"
      else
        [ $status -eq 130 ] || fail "$command: status $status after two interrupts, not 130"
        grep -q "Reliability Test around 60 Minutes" TarnelLog.txt || fail "$command: no reliability heading in the log"
        grep -q "Varied words from seed" TarnelLog.txt || fail "$command: no varied words in the log"
      fi
      cd ..
      continue
      ;;
  esac
  sh -c "$command" </dev/null >out.$n 2>err.$n
  status=$?
  case $command in
    *" check "*)
      [ $status -le 1 ] || fail "$command: status $status"
      grep -q "^Checked 9 rows: " out.$n || fail "$command: no count of the rows checked"
      ;;
    *"zorbin-report compare "*)
      [ $status -eq 0 ] || fail "$command: status $status"
      grep -q "^  A  old: " out.$n && grep -q "^  B  new: " out.$n || fail "$command: no columns A old and B new"
      ;;
    *zorbin-report*)
      [ $status -eq 0 ] || fail "$command: status $status: $(cat err.$n)"
      [ -s out.$n ] || [ -s accepted.json ] || fail "$command: no output"
      ;;
    *tarnel-sse)
      [ $status -eq 0 ] || fail "$command: status $status"
      [ "$(grep -c '   Yes$' out.$n)" -eq 9 ] || fail "$command: not 9 rows that passed"
      grep -q "^  State after the table: " out.$n || fail "$command: no state line"
      ;;
    *) fail "README.md shows a command this test does not know: $command" ;;
  esac
done <commands
[ $n -ge 6 ] || fail "only $n of README.md's commands run"

# The docs' commands name what exists: programs of the build (or its AArch64
# table), the tree's scripts and zorbin-report's commands.
programs=$(cut -d' ' -f1 "$build/programs.txt"; sed -n '/^set(SUITE_ARM_CPU_BUILDS/,/)$/s/^ *"\([a-z0-9-]*\)|.*/\1/p' "$top/cmake/cpubuilds.cmake")
modes=$("$build/bin/zorbin-report" --help | sed -n 's/^ *zorbin-report \([a-z][a-z]*\) .*/\1/p; s/^  \([a-z-][a-z-]*\)  .*/\1/p' | sort -u; echo prom)
for doc in "$top/README.md" "$top"/docs/*.md; do
  name=${doc#"$top/"}
  grep -E '^    +(\$ )?' "$doc" | sed -E 's/^ +(\$ )?//' >lines
  # A program at a command's start (its path, its .exe).
  for word in $(sed -nE 's#^(sudo |taskset -c [0-9,-]+ |[A-Z_]+=[^ ]+ )*((build|build-arm)/bin/|/opt/zorbin[a-z0-9-]*/bin/|bin\\)?((tarnel|kestrel|vendrel|quorv|avxstart|sysinfo|zorbin-report)[a-z0-9-]*)(\.exe)?( .*)?$#\4#p' lines); do
    printf '%s\n' $programs | grep -qx "$word" || fail "$name names a program $word that the build does not make"
  done
  # Scripts of the tree.
  for path in $(grep -oE '(scripts|bench|fleet|tests/slurm)/[a-z][a-z0-9_.-]*' lines | sort -u); do
    [ -e "$top/$path" ] || fail "$name names $path, which is not in the tree"
  done
  # zorbin-report's commands.
  for mode in $(sed -nE 's#^.*zorbin-report(\.exe)? ([a-z][a-z]+)( .*)?$#\2#p' lines); do
    printf '%s\n' $modes | grep -qx "$mode" || [ -e "$mode" ] || fail "$name: zorbin-report has no command $mode"
  done
done

[ $failures -eq 0 ] && echo "ok: README.md's $n commands, and the docs' programs, scripts and commands"
exit $((failures > 0))
