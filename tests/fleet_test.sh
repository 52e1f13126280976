#!/bin/bash
# The fleet job script on a real Slurm cluster of three nodes on this machine
# (tests/slurm/cluster): a short table on every node, one bound to a single
# processor; a node that fails its check, one that ends on an error and one
# below a baseline; a baseline that is not there or cannot serve, no reader;
# a stale node folder refused and another job's folder kept; each node's
# metrics beside its log and in a textfile directory; and, under
# proctrack/linuxproc and again under proctrack/cgroup (with task/cgroup and
# task/affinity), a reliability run cancelled with scancel after its first
# report (a node that computes wrong words there) and one that meets its
# time limit; under cgroup tracking one node of the cancelled job hangs
# (SIGSTOP) and one is killed (SIGKILL) after wrong words. Each node's state
# in comparison.txt, fleet.txt, statuses.txt, nodes.json and fleet.html.
# Every wait is bounded and generous: nothing here depends on the machine's
# speed. Root only (status 77: skipped).
#   tests/fleet_test.sh BINDIR TESTBINDIR [ARMBINDIR]
set -u
bin=$1
testbin=$2
armbin=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../fleet/zorbin.sbatch
if [ "$(id -u)" -ne 0 ] || ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
  echo "skipped: the cluster takes root, slurm-wlm and munge"
  exit 77
fi
work=$(mktemp -d)
trap '"$here/slurm/cluster" stop "$work/cluster"; rm -rf "$work"' EXIT
. "$here/scriptchecks.sh"

started=$(date +%s%N)
mkdir -p "$work/cluster"
if ! "$here/slurm/cluster" start "$work/cluster" 3; then
  echo "FAILED: the cluster did not start"
  exit 1
fi
export SLURM_CONF=$work/cluster/slurm.conf
seconds() {
  local ms=$((($(date +%s%N) - started) / 1000000))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}
echo "cluster up in $(seconds) s"

# The job's state and exit code once it has ended; bounded.
jobend() {
  local id=$1 state=""
  for _ in $(seq 1200); do
    state=$(scontrol show job "$id" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | cut -d= -f2)
    case $state in PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | "") sleep 0.5 ;; *) break ;; esac
  done
  echo "$state $(scontrol show job "$id" | grep -o ' ExitCode=[0-9:]*' | cut -d= -f2)"
}
submit() { sbatch --parsable "$@" | cut -d';' -f1; }
# Waits, bounded, until the log of each node named (of dir) holds pattern.
waitlogs() {
  local dir=$1 pattern=$2 k
  shift 2
  for _ in $(seq 1200); do
    local n=0
    for k in "$@"; do grep -qs -- "$pattern" "$dir/$k/TarnelLog.txt" && n=$((n + 1)); done
    [ "$n" -eq $# ] && return 0
    sleep 0.5
  done
  return 1
}

# A node's state, the same in every output of the job's directory:
#   states DIR NODE STATE PATTERN   (PATTERN: what follows "NODE: STATE" in the text, to its end)
states() {
  local dir=$1 node=$2 state=$3 pattern=${4%\$} f
  # Under task/affinity a node's run is bound to its task's processors, and says so last.
  pattern="$pattern\(; bound to processors [0-9,.-]* ([0-9]* of [0-9]* online)\)\?$"
  for f in "$dir/comparison.txt" "$dir/fleet.txt"; do expect "$f" "^  $node: $state$pattern" "$node in $f"; done
  expect "$dir/statuses.txt" "^$node [-0-9]* $state$" "$node in statuses.txt"
  tr -d '\n' <"$dir/nodes.json" | grep -q "\"node\": \"$node\",[^{}]*\"state\": \"$state\"" || fail "$node is not $state in nodes.json"
  grep -q "title=\"$node: $state" "$dir/fleet.html" || fail "$node's cell on the page is not $state"
}

cd "$work"

# 0. Command lines refused before anything runs: two programs in one word, a
# node name that is not a plain host name (it would be a path).
bash "$script" "tarnel-sse kestrel" >/dev/null 2>"$work/words.err"
[ $? = 2 ] || fail "two programs in one word: not status 2"
expect "$work/words.err" "^zorbin.sbatch: the program must be one of: " "two programs in one word"
SLURM_JOB_NODELIST=../../x ZORBIN_BIN=$bin ZORBIN_OUT=$work/badnode bash "$script" tarnel-sse >/dev/null 2>"$work/badnode.err"
[ $? = 2 ] || fail "a node name that is a path: not status 2"
expect "$work/badnode.err" '^zorbin.sbatch: the node name "../../x" is not a plain host name$' "a node name that is a path"
# No reader beside the program: nothing runs, status 2, with or without a baseline.
mkdir "$work/noreader"
ln -s "$bin/tarnel-sse" "$work/noreader/tarnel-sse"
ZORBIN_BIN=$work/noreader ZORBIN_OUT=$work/unread bash "$script" tarnel-sse >/dev/null 2>"$work/noreader.err"
[ $? = 2 ] || fail "no reader: not status 2"
expect "$work/noreader.err" "^zorbin.sbatch: $work/noreader/zorbin-report is not there: it writes the job's summary and check" "no reader"
[ ! -e "$work/unread" ] || fail "no reader: the job made its directory"

# 1. A short table on every node: each node's log, the comparison with a
# column per node named after it, the page, status 0. An option's value with
# a line end stays on the comparison's first line.
# node1 runs on one processor (the first its task may use): its line names it.
mkdir "$work/boundbin"
ln -s "$bin/zorbin-report" "$work/boundbin/zorbin-report"
cat >"$work/boundbin/tarnel-sse" <<BOUND
#!/bin/bash
first=\$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
[ "\$SLURMD_NODENAME" = node1 ] && exec taskset -c "\$first" "$bin/tarnel-sse" "\$@"
exec "$bin/tarnel-sse" "\$@"
BOUND
chmod +x "$work/boundbin/tarnel-sse"
mkdir "$work/textfiles"
id=$(ZORBIN_METRICS=$work/textfiles ZORBIN_BIN=$work/boundbin ZORBIN_OUT=$work/table submit -N3 -o "$work/table.out" "$script" tarnel-sse R 100 T $'2\n  node2: passed')
read -r state code <<<"$(jobend "$id")"
# Each node passed, or ran below the fleet (three nodes sharing one machine):
# the job's status says which.
if grep -q '^Run again: none$' "$work/table/comparison.txt"; then
  [ "$state $code" = "COMPLETED 0:0" ] || fail "table: every node passed, and the job ended $state $code"
else
  [ "$state $code" = "FAILED 1:0" ] || fail "table: a node did not pass, and the job ended $state $code"
fi
online=$(getconf _NPROCESSORS_ONLN)
if [ "$online" -gt 1 ]; then
  expect "$work/table/comparison.txt" "^  node1: \(passed\|below the fleet\): .*; bound to processors [0-9]* (1 of $online online)$" "table: node1 bound"
fi
for k in 1 2 3; do
  log=$work/table/node$k/TarnelLog.txt
  [ "$(grep -c '^ Data in & out .*   Yes *$' "$log")" = 9 ] || fail "table: node$k's log lacks its nine passed rows"
  expect "$log" "^  State after the table: clock " "table node$k"
  expect "$log" "^               End of test " "table node$k"
  [ "$(cat "$work/table/node$k/status")" = 0 ] || fail "table: node$k's status"
  # Each node's result for node_exporter, beside its log and in the textfile
  # directory, the same, as promtool reads it.
  expect "$work/table/node$k/metrics.prom" '^zorbin_run_passed{log="TarnelLog.txt",program="64 Bit MP SSE Zorbin C2",mode="table"} 1$' "table: node$k's metrics"
  cmp -s "$work/table/node$k/metrics.prom" "$work/textfiles/zorbin-node$k.prom" || fail "table: node$k's textfile is not its metrics"
  if command -v promtool >/dev/null; then
    promtool check metrics <"$work/textfiles/zorbin-node$k.prom" >/dev/null 2>&1 || fail "table: node$k's metrics fail promtool"
  fi
  expect "$work/table/comparison.txt" "^  node$k: \(passed\|below the fleet\): [0-9]\.[0-9][0-9] of the fleet median\( on [0-9]* of 9 rows\)\?\(; bound .*\)\?$" "table"
  expect "$work/table/comparison.txt" "^  [ABC]  node$k: .*, 2 threads: 1 run$" "table"
done
# The fleet's states for node_exporter: each node's state as the comparison
# names it, the same in the textfile directory.
for k in 1 2 3; do
  state=$(sed -n "s/^  node$k: \(passed\|below the fleet\): .*/\1/p" "$work/table/comparison.txt")
  expect "$work/table/fleet.prom" "^zorbin_fleet_node_state{node=\"node$k\",state=\"$state\"} 1$" "table: node$k's fleet state metric"
done
cmp -s "$work/table/fleet.prom" "$work/textfiles/zorbin-fleet.prom" || fail "table: the fleet's textfile is not its metrics"
if command -v promtool >/dev/null; then
  promtool check metrics <"$work/textfiles/zorbin-fleet.prom" >/dev/null 2>&1 || fail "table: the fleet's metrics fail promtool"
fi
[ -s "$work/table/results.html" ] || fail "table: no results page"
expect "$work/table/fleet.html" "<h2>Standing out: " "table: the fleet page"
head -1 "$work/table/comparison.txt" | grep -qx "Nodes of job $id: tarnel-sse R 100 T \\$'2\\\\n  node2: passed', started 20[0-9-]* [0-9:]* [A-Z]*" ||
  fail "table: the comparison's first line is $(head -1 "$work/table/comparison.txt")"
[ "$(grep -c '^  node2: passed' "$work/table/comparison.txt")" -le 1 ] || fail "table: node2's outcome is not one line"
for k in 1 2 3; do [ "$(cat "$work/table/node$k/job")" = "$id" ] || fail "table: node$k's folder is not claimed"; done
# A folder that is no node of the job, with another job's log: kept by the
# job that replaces this one.
mkdir "$work/table/elsewhere"
echo "another job's log" >"$work/table/elsewhere/TarnelLog.txt"
echo "another job's console" >"$work/table/elsewhere/console.txt"

# 1b. A second job into the same directory is refused, and the first job's
# results stay as they were.
cp "$work/table/comparison.txt" "$work/table-comparison.txt"
again=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/table submit -N3 -o "$work/again.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$again")"
[ "$state $code" = "FAILED 2:0" ] || fail "reused directory: the job ended $state $code"
expect "$work/again.out" "^zorbin.sbatch: $work/table holds the results of job $id; set ZORBIN_OUT to a new directory, or ZORBIN_REPLACE=yes to replace them$" "reused directory"
cmp -s "$work/table/comparison.txt" "$work/table-comparison.txt" || fail "reused directory: the comparison changed"

# 2. One node fails its check, another ends on an error: on node2 the build
# whose last word is never computed, on node3 a log that cannot be opened
# (a directory in its place). The job replaces the table's results (told
# so), and its outcomes are its own: node2's earlier status 0 and the earlier
# runs in the logs are gone. The directories are given relative to the
# directory sbatch is called from.
mkdir "$work/faultbin"
ln -s "$bin/zorbin-report" "$work/faultbin/zorbin-report"
cat >"$work/faultbin/tarnel-sse" <<FAULT
#!/bin/sh
[ "\$SLURMD_NODENAME" = node2 ] && exec "$testbin/tarnel-sse-faulty" unchanged "\$@"
[ "\$SLURMD_NODENAME" = node3 ] && mkdir TarnelLog.txt
exec "$bin/tarnel-sse" "\$@"
FAULT
chmod +x "$work/faultbin/tarnel-sse"
# The baseline: node1's table as JSON with every figure a thousand times as
# high, so that every row run here is below it however the machine's load
# differs between the two jobs; the shortfall's figure is not asserted, as it
# is the load's.
"$bin/zorbin-report" --json "$work/table/node1/TarnelLog.txt" | sed 's/"mflops": \([1-9][0-9]*\)/"mflops": \1000/' >"$work/baseline.json"
mv "$work/table" "$work/fault"
id=$(ZORBIN_BIN=faultbin ZORBIN_OUT=fault ZORBIN_REPLACE=yes ZORBIN_BASELINE=baseline.json submit -N3 -o "$work/fault.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "FAILED 1:0" ] || fail "failed check: the job ended $state $code"
states "$work/fault" node1 "below the baseline" ": 9 of 9 rows below the baseline, at most [0-9]*% below; 1\.00 of the fleet median$"
states "$work/fault" node2 failed ": 9 of 9 rows failed their check; status 2: failed a check$"
states "$work/fault" node3 failed ": status 1: ended on an error; no log$"
expect "$work/fault/comparison.txt" "^States: 2 failed, 1 below the baseline, 0 passed$" "fleet"
expect "$work/fault/comparison.txt" "^Standing out: 3 of 3 nodes$" "fleet"
expect "$work/fault/comparison.txt" "^Run again: node\[1-3\]$" "fleet"
expect "$work/fault/nodes.json" '"run_again": "node\[1-3\]"' "fleet"
expect "$work/fault/node3/console.txt" "^  TarnelLog.txt: Is a directory$" "error"
expect "$work/fault.out" "^zorbin.sbatch: not passed: node1 node2 node3 check (see " "failed check"
expect "$work/fault/comparison.txt" "^Check against $work/baseline.json: FAILED ($work/fault/check.txt)$" "failed baseline check"
expect "$work/fault/check.txt" "^  failed  $work/fault/node2/TarnelLog.txt:" "failed baseline check"
expect "$work/fault/check.txt" "^  below   $work/fault/node1/TarnelLog.txt:" "failed baseline check"
[ "$(cat "$work/fault/elsewhere/TarnelLog.txt" 2>/dev/null)" = "another job's log" ] || fail "replacing: a folder no job made was removed"

[ "$(cat "$work/fault/job")" = "$id" ] || fail "failed check: the directory names job $(cat "$work/fault/job")"
[ "$(grep -c '^ Data in & out ' "$work/fault/node1/TarnelLog.txt")" = 9 ] || fail "failed check: node1's log holds an earlier job's rows"

# 2b. A baseline that is not there is found before any node runs.
id=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/nobase ZORBIN_BASELINE=$work/none.txt submit -N3 -o "$work/nobase.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "FAILED 2:0" ] || fail "missing baseline: the job ended $state $code"
expect "$work/nobase.out" "^zorbin.sbatch: the baseline $work/none.txt cannot be read$" "missing baseline"
[ ! -e "$work/nobase/node1" ] || fail "missing baseline: a node ran"
# A baseline that cannot serve (a log without a passed row) is found alike.
cp "$work/fault/node2/TarnelLog.txt" "$work/failedbase.txt"
id=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/nobase ZORBIN_BASELINE=$work/failedbase.txt submit -N3 -o "$work/badbase.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "FAILED 2:0" ] || fail "baseline that cannot serve: the job ended $state $code"
expect "$work/badbase.out" "^zorbin.sbatch: the baseline $work/failedbase.txt cannot serve: zorbin-report: $work/failedbase.txt: holds no passed row to check against$" "baseline that cannot serve"
# A node's folder holding a log no job of the directory made is refused,
# named, and kept as it was.
mkdir -p "$work/stale/node2"
echo "an old log" >"$work/stale/node2/TarnelLog.txt"
id=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/stale submit -N3 -o "$work/stale.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "FAILED 2:0" ] || fail "stale node folder: the job ended $state $code"
expect "$work/stale.out" "^zorbin.sbatch: $work/stale/node2 holds files no job of $work/stale made (no job id); move them away or set ZORBIN_OUT to a new directory$" "stale node folder"
[ "$(cat "$work/stale/node2/TarnelLog.txt")" = "an old log" ] && [ ! -e "$work/stale/node1" ] && [ ! -e "$work/stale/job" ] ||
  fail "stale node folder: changed, claimed or a node ran"

# 2c. A fleet of x86 and AArch64 nodes in one job: node2 is an AArch64
# node (uname -m says so there, and its programs run under
# qemu-aarch64-static, as binfmt_misc would run them): it runs the AArch64
# build the job names, the others the x86 one; each passes, set against the
# nodes of its own build. A pair without the AArch64 folder, or of two
# kinds of program, is refused before anything runs.
if [ -n "$armbin" ] && [ -x "$armbin/tarnel-neon" ]; then
  mkdir -p "$work/arch" "$work/armbin"
  cat >"$work/arch/uname" <<ARCH
#!/bin/sh
[ "\$1" = -m ] && [ "\${SLURMD_NODENAME:-}" = node2 ] && { echo aarch64; exit 0; }
exec /usr/bin/uname "\$@"
ARCH
  for p in tarnel-neon zorbin-report; do
    printf '#!/bin/sh\nexec qemu-aarch64-static -L /usr/aarch64-linux-gnu %s "$@"\n' "$armbin/$p" >"$work/armbin/$p"
  done
  chmod +x "$work/arch/uname" "$work/armbin/"*
  id=$(PATH=$work/arch:$PATH ZORBIN_BIN=$bin ZORBIN_BIN_AARCH64=$work/armbin ZORBIN_OUT=$work/mixed submit -N3 -o "$work/mixed.out" \
    "$script" tarnel-sse:tarnel-neon R 100 T 2)
  read -r state code <<<"$(jobend "$id")"
  # The two x86 nodes share one machine: either may run below the other.
  if grep -q '^Run again: none$' "$work/mixed/comparison.txt"; then
    [ "$state $code" = "COMPLETED 0:0" ] || fail "mixed fleet: every node passed, and the job ended $state $code"
  else
    [ "$state $code" = "FAILED 1:0" ] || fail "mixed fleet: a node did not pass, and the job ended $state $code"
  fi
  expect "$work/mixed/comparison.txt" "^  node2: passed: 1.00 of the fleet median" "mixed fleet: node2, its build's only node"
  for k in 1 2 3; do
    title="64 Bit MP SSE Zorbin C2"
    [ $k = 2 ] && title="64 Bit MP NEON Zorbin C2"
    expect "$work/mixed/node$k/TarnelLog.txt" "^  $title, 2 Threads, " "mixed fleet: node$k's build"
    [ "$(grep -c '^ Data in & out .*   Yes *$' "$work/mixed/node$k/TarnelLog.txt")" = 9 ] || fail "mixed fleet: node$k's rows"
    expect "$work/mixed/comparison.txt" "^  node$k: \(passed\|below the fleet\): [0-9]\.[0-9][0-9] of the fleet median" "mixed fleet: node$k"
    expect "$work/mixed/node$k/metrics.prom" "^zorbin_run_passed{log=\"TarnelLog.txt\",program=\"$title\",mode=\"table\"} 1$" "mixed fleet: node$k's metrics"
  done
  head -1 "$work/mixed/comparison.txt" | grep -q "^Nodes of job $id: tarnel-sse:tarnel-neon R 100 T 2, started " ||
    fail "mixed fleet: the comparison's first line is $(head -1 "$work/mixed/comparison.txt")"
fi
ZORBIN_BIN=$bin ZORBIN_OUT=$work/noarm bash "$script" tarnel-sse:tarnel-neon >/dev/null 2>"$work/noarm.err"
[ $? = 2 ] || fail "a pair without the AArch64 folder: not status 2"
expect "$work/noarm.err" "^zorbin.sbatch: tarnel-sse:tarnel-neon: set ZORBIN_BIN_AARCH64 to the AArch64 programs' directory$" "a pair without the AArch64 folder"
ZORBIN_BIN=$bin bash "$script" quorv:tarnel-neon >/dev/null 2>"$work/pair.err"
[ $? = 2 ] || fail "a pair of two kinds: not status 2"
expect "$work/pair.err" "^zorbin.sbatch: PROGRAM:ARMPROGRAM pairs a CPU build with an AArch64 one " "a pair of two kinds"

# 3 and 4, under each process tracking: a reliability run cancelled after
# every node's first report, and one that meets its one-minute limit. The
# job takes whole nodes, so the second runs after the first. Each node
# finishes its report in progress, writes the stop line, and is named
# stopped. Under cgroup tracking node3 of the cancelled job ignores the stop:
# the job still writes its summary within KillWait, naming node3 as still
# running.
stopcases() {
  local tracking=$1 hanging="" killed=""
  [ "$tracking" = cgroup ] && hanging=node3 killed=node2
  # On node2 of the cancelled job the build whose words go wrong on the first
  # processor its task may use: its line names that processor. Under cgroup
  # tracking node3 of the cancelled job is stopped (SIGSTOP) after its first
  # report and never ends its run, and node2 of the limited one computes wrong
  # words and is killed (SIGKILL, its task too) after its first report.
  local wrongbin=$work/wrongbin-$tracking killbin=$work/killbin-$tracking
  mkdir -p "$wrongbin" "$killbin"
  ln -sf "$bin/zorbin-report" "$wrongbin/zorbin-report"
  ln -sf "$bin/zorbin-report" "$killbin/zorbin-report"
  cat >"$wrongbin/tarnel-sse" <<FAULT
#!/bin/bash
if [ "\$SLURMD_NODENAME" = node2 ]; then
  first=\$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
  exec "$testbin/tarnel-sse-faulty" "processor:\$first" "\$@"
fi
if [ "\$SLURMD_NODENAME" = "$hanging" ]; then
  trap '' TERM INT
  "$bin/tarnel-sse" "\$@" &
  run=\$!
  for _ in \$(seq 2400); do grep -qs '^  State after report 1 ' TarnelLog.txt && break; sleep 0.5; done
  kill -STOP \$run
  wait \$run
  exit
fi
exec "$bin/tarnel-sse" "\$@"
FAULT
  cat >"$killbin/tarnel-sse" <<FAULT
#!/bin/bash
if [ "\$SLURMD_NODENAME" = "$killed" ]; then
  first=\$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
  "$testbin/tarnel-sse-faulty" "processor:\$first" "\$@" &
  run=\$!
  for _ in \$(seq 2400); do grep -qs '^  State after report 1 ' TarnelLog.txt && break; sleep 0.5; done
  kill -KILL \$run \$PPID \$\$
fi
exec "$bin/tarnel-sse" "\$@"
FAULT
  chmod +x "$wrongbin/tarnel-sse" "$killbin/tarnel-sse"
  local cancel=cancel-$tracking limit=limit-$tracking
  cancelled=$(ZORBIN_BIN=$wrongbin ZORBIN_OUT=$work/$cancel submit -N3 -o "$work/$cancel.out" "$script" tarnel-sse T 1 M 5)
  limited=$(ZORBIN_BIN=$killbin ZORBIN_OUT=$work/$limit submit -N3 --time=1 -o "$work/$limit.out" "$script" tarnel-sse T 1 M 5)
  waitlogs "$work/$cancel" "^  State after report 1 " node1 node2 node3 || fail "$tracking scancel: not every node wrote its first report"
  # The hanging node is stopped once its first report is written.
  [ -z "$hanging" ] || sleep 2
  scancel "$cancelled"
  read -r state code <<<"$(jobend "$cancelled")"
  [ "$state $code" = "CANCELLED 1:0" ] || fail "$tracking scancel: the job ended $state $code"
  read -r lstate lcode <<<"$(jobend "$limited")"
  [ "$lstate" = TIMEOUT ] || fail "$tracking time limit: the job ended $lstate $lcode"
  local reports="after [1-9][0-9]* reports\?, at [0-9.]* of its 5 minutes"
  for run in $cancel $limit; do
    for k in 1 2 3; do
      log=$work/$run/node$k/TarnelLog.txt
      if [ "$run/node$k" = "$cancel/$hanging" ]; then
        states "$work/$run" node$k "killed or hung" ": no status: still running at the end; the log ends before the run's end $reports; [0-9]\.[0-9][0-9] of the fleet median.*$"
        continue
      fi
      if [ "$run/node$k" = "$limit/$killed" ]; then
        # Killed, it wrote no verdict: its reports' lines name the processor.
        states "$work/$run" node$k failed ": wrong words on processor [0-9]*, wrong in [1-9][0-9]* reports\? (taken from the reports of an unfinished run[^()]*); [1-9][0-9]* of [1-9][0-9]* reports\? failed \(its\|their\) check; the log ends before the run's end $reports; no status: \(its task ended without one (killed)\|still running at the end\)$"
        grep -q "<a href=\"#n-node$k\" class=\"failed\" title=\"[^\"]*\"[^>]*>node$k<i>cpu [0-9]*</i></a>" "$work/$run/fleet.html" || fail "$run: node$k's cell names no processor"
        [ ! -e "$work/$run/node$k/status" ] || fail "$run: node$k has a status"
        continue
      fi
      rows=$(grep -c '^ Data in & out .*   \(Yes\|No\) *$' "$log")
      states=$(grep -c '^  State after report [0-9]* at ' "$log")
      [ "$rows" -ge 1 ] && [ "$rows" = "$states" ] || fail "$run: node$k's log holds $rows reports and $states state lines"
      expect "$log" "^ Run stopped by SIGTERM (signal 15)$" "$run node$k"
      expect "$log" "^ Varied words from seed [0-9]* (new), 2048 start values in each report" "$run node$k: varied words by default"
      expect "$log" "^               End of test " "$run node$k"
      [ "$(cat "$work/$run/node$k/status" 2>/dev/null)" = 143 ] || fail "$run: node$k's status"
      if [ "$run/node$k" = "$cancel/node2" ]; then
        states "$work/$run" node2 failed ": wrong words on processor [0-9]*\( (.*)\)\?[:,] again in \([1-9][0-9]*\) of \2 retests\(, no other processor to retest on\)\?; .*stopped by signal 15 (status 143).*$"
        expect "$log" "^  Processor [0-9]* (.*): [0-9]* wrong words\? in .*" "$run node2's verdict"
        grep -q '<a href="#n-node2" class="failed" title="[^"]*"[^>]*>node2<i>cpu [0-9]*</i></a>' "$work/$run/fleet.html" || fail "$run: node2's cell names no processor"
      else
        states "$work/$run" node$k stopped ": stopped by signal 15 (status 143); the run was stopped by SIGTERM $reports; [0-9]\.[0-9][0-9] of the fleet median\( on [0-9]* of [0-9]* rows\)\?$"
        # T 1: one worker, nothing to rotate, said at the start and the end.
        expect "$log" "^ Worker bound to processor [0-9]*, one slice: nothing to rotate$" "$run node$k"
        expect "$log" "^  No processor computed a wrong word (1 worker, one slice: nothing to rotate)$" "$run node$k"
      fi
    done
    expect "$work/$run.out" "^zorbin.sbatch: not passed: node1 node2 node3 (see " "$run"
    expect "$work/$run.out" "^zorbin.sbatch: varied words (D new): each node draws its own seed" "$run"
    grep -q '^Run again: node\[1-3\]$' "$work/$run/comparison.txt" || fail "$run: not every node to run again"
  done
  for k in 1 2 3; do
    [ "$cancel/node$k" = "$cancel/$hanging" ] || expect "$work/$cancel/comparison.txt" "^  [ABC]  node$k: .*: 1 run, 1 stopped by SIGTERM$" "$cancel"
  done
}
stopcases linuxproc
# The cluster stops whole: no daemon, step daemon or job process of it left.
"$here/slurm/cluster" stop "$work/cluster"
pgrep -f -- "$work/cluster/" >/dev/null && fail "cluster stop left $(pgrep -a -f -- "$work/cluster/")"
for p in $(pgrep -x slurmstepd); do
  { grep -qz "^SLURM_CONF=$work/cluster/slurm.conf$" "/proc/$p/environ"; } 2>/dev/null && fail "cluster stop left slurmstepd $p"
done
rm -rf "$work/cluster"
mkdir -p "$work/cluster"
if "$here/slurm/cluster" start "$work/cluster" 3 cgroup; then
  stopcases cgroup
else
  fail "the cluster with proctrack/cgroup did not start"
fi

echo "cluster tests took $(seconds) s"
if [ "$failures" -gt 0 ]; then
  for f in "$work"/*.out; do echo "--- $f"; cat "$f"; done
  for f in "$work"/*/comparison.txt; do echo "--- $f"; cat "$f"; done
  exit 1
fi
echo "every fleet case passed"
