#!/bin/bash
# The fleet job script on a real Slurm cluster of three nodes on this machine
# (tests/slurm/cluster): a short table on every node, a node that fails its
# check and a baseline check that fails, a baseline that is not there, and,
# under proctrack/linuxproc and again under proctrack/cgroup (with
# task/cgroup and task/affinity), a reliability run cancelled with scancel
# after its first report and one that meets its time limit; under cgroup
# tracking one node of the cancelled job ignores the stop. Every wait is
# bounded and generous: nothing here depends on the machine's speed. Root
# only (status 77: skipped).
#   tests/fleet_test.sh BINDIR TESTBINDIR
set -u
bin=$1
testbin=$2
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../fleet/zorbin.sbatch
if [ "$(id -u)" -ne 0 ] || ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
  echo "skipped: the cluster takes root, slurm-wlm and munge"
  exit 77
fi
work=$(mktemp -d)
trap '"$here/slurm/cluster" stop "$work/cluster"; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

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
expect() {  # expect FILE PATTERN WHAT
  grep -q -- "$2" "$1" || fail "$3: no line \"$2\" in $1"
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

# 1. A short table on every node: each node's log, the comparison with a
# column per node named after it, the page, status 0. An option's value with
# a line end stays on the comparison's first line.
id=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/table submit -N3 -o "$work/table.out" "$script" tarnel-sse R 100 T $'2\n  node2: passed')
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "COMPLETED 0:0" ] || fail "table: the job ended $state $code"
for k in 1 2 3; do
  log=$work/table/node$k/TarnelLog.txt
  [ "$(grep -c '^ Data in & out .*   Yes *$' "$log")" = 9 ] || fail "table: node$k's log lacks its nine passed rows"
  expect "$log" "^  State after the table: clock " "table node$k"
  expect "$log" "^               End of test " "table node$k"
  [ "$(cat "$work/table/node$k/status")" = 0 ] || fail "table: node$k's status"
  expect "$work/table/comparison.txt" "^  node$k: passed, [0-9]\.[0-9][0-9] of the fleet median\( on [0-9]* of 9 rows\)\?$" "table"
  expect "$work/table/comparison.txt" "^  [ABC]  node$k: .*, 2 threads: 1 run$" "table"
done
[ -s "$work/table/results.html" ] || fail "table: no results page"
expect "$work/table/fleet.html" "<h2>Standing out: " "table: the fleet page"
[ "$(head -1 "$work/table/comparison.txt")" = "Nodes of job $id: tarnel-sse R 100 T \$'2\\n  node2: passed'" ] ||
  fail "table: the comparison's first line is $(head -1 "$work/table/comparison.txt")"
[ "$(grep -c '^  node2: ' "$work/table/comparison.txt")" = 1 ] || fail "table: node2's outcome is not one line"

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
cp "$work/table/node1/TarnelLog.txt" "$work/baseline.txt"
mv "$work/table" "$work/fault"
id=$(ZORBIN_BIN=faultbin ZORBIN_OUT=fault ZORBIN_REPLACE=yes ZORBIN_BASELINE=baseline.txt submit -N3 -o "$work/fault.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "FAILED 1:0" ] || fail "failed check: the job ended $state $code"
expect "$work/fault/comparison.txt" "^  node1: passed, 1\.00 of the fleet median$" "failed check"
expect "$work/fault/comparison.txt" "^  node2: FAILED a check, 9 failed rows$" "failed check"
expect "$work/fault/comparison.txt" "^  node3: ENDED ON AN ERROR: see its log, no log$" "error"
# The nodes that stand out, first the one without a log, and the host list to run them again.
expect "$work/fault/comparison.txt" "^Standing out: 2 of 3 nodes$" "fleet"
expect "$work/fault/comparison.txt" "^  node3: status 1, no log$" "fleet"
expect "$work/fault/comparison.txt" "^  node2: failed a check, 9 failed rows$" "fleet"
expect "$work/fault/comparison.txt" "^Run again: node\[2-3\]$" "fleet"
expect "$work/fault/nodes.json" '"run_again": "node\[2-3\]"' "fleet"
expect "$work/fault/node3/console.txt" "^  TarnelLog.txt: Is a directory$" "error"
expect "$work/fault.out" "^zorbin.sbatch: not passed: node2 node3 check (see " "failed check"
expect "$work/fault/comparison.txt" "^Check against $work/baseline.txt: FAILED (check.txt)$" "failed baseline check"
expect "$work/fault/check.txt" "^  failed  $work/fault/node2/TarnelLog.txt:" "failed baseline check"

[ "$(cat "$work/fault/job")" = "$id" ] || fail "failed check: the directory names job $(cat "$work/fault/job")"
[ "$(grep -c '^ Data in & out ' "$work/fault/node1/TarnelLog.txt")" = 9 ] || fail "failed check: node1's log holds an earlier job's rows"

# 2b. A baseline that is not there is found before any node runs.
id=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/nobase ZORBIN_BASELINE=$work/none.txt submit -N3 -o "$work/nobase.out" "$script" tarnel-sse R 100 T 2)
read -r state code <<<"$(jobend "$id")"
[ "$state $code" = "FAILED 2:0" ] || fail "missing baseline: the job ended $state $code"
expect "$work/nobase.out" "^zorbin.sbatch: the baseline $work/none.txt cannot be read$" "missing baseline"
[ ! -e "$work/nobase/node1" ] || fail "missing baseline: a node ran"

# 3 and 4, under each process tracking: a reliability run cancelled after
# every node's first report, and one that meets its one-minute limit. The
# job takes whole nodes, so the second runs after the first. Each node
# finishes its report in progress, writes the stop line, and is named
# stopped. Under cgroup tracking node3 of the cancelled job ignores the stop:
# the job still writes its summary within KillWait, naming node3 as still
# running.
stopcases() {
  local tracking=$1 ignoring=""
  [ "$tracking" = cgroup ] && ignoring=node3
  # On node2 of the cancelled job the build whose words go wrong on the first
  # processor its task may use: its line names that processor.
  mkdir -p "$work/wrongbin-$tracking"
  ln -sf "$bin/zorbin-report" "$work/wrongbin-$tracking/zorbin-report"
  cat >"$work/wrongbin-$tracking/tarnel-sse" <<FAULT
#!/bin/bash
if [ "\$SLURMD_NODENAME" = node2 ]; then
  first=\$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
  exec "$testbin/tarnel-sse-faulty" "processor:\$first" "\$@"
fi
if [ "\$SLURMD_NODENAME" = "$ignoring" ]; then
  trap '' TERM INT
  exec sleep 100000
fi
exec "$bin/tarnel-sse" "\$@"
FAULT
  chmod +x "$work/wrongbin-$tracking/tarnel-sse"
  local cancel=cancel-$tracking limit=limit-$tracking
  cancelled=$(ZORBIN_BIN=$work/wrongbin-$tracking ZORBIN_OUT=$work/$cancel submit -N3 -o "$work/$cancel.out" "$script" tarnel-sse T 1 M 5)
  limited=$(ZORBIN_BIN=$bin ZORBIN_OUT=$work/$limit submit -N3 --time=1 -o "$work/$limit.out" "$script" tarnel-sse T 1 M 5)
  local running=(node1 node2 node3)
  [ -n "$ignoring" ] && running=(node1 node2)
  waitlogs "$work/$cancel" "^  State after report 1 " "${running[@]}" || fail "$tracking scancel: not every node wrote its first report"
  scancel "$cancelled"
  read -r state code <<<"$(jobend "$cancelled")"
  [ "$state $code" = "CANCELLED 1:0" ] || fail "$tracking scancel: the job ended $state $code"
  read -r lstate lcode <<<"$(jobend "$limited")"
  [ "$lstate" = TIMEOUT ] || fail "$tracking time limit: the job ended $lstate $lcode"
  for run in $cancel $limit; do
    for k in 1 2 3; do
      log=$work/$run/node$k/TarnelLog.txt
      if [ "$run/node$k" = "$cancel/$ignoring" ]; then
        expect "$work/$run/comparison.txt" "^  node$k: no status (still running at the end), no log$" "$run"
        continue
      fi
      rows=$(grep -c '^ Data in & out .*   \(Yes\|No\) *$' "$log")
      states=$(grep -c '^  State after report [0-9]* at ' "$log")
      [ "$rows" -ge 1 ] && [ "$rows" = "$states" ] || fail "$run: node$k's log holds $rows reports and $states state lines"
      expect "$log" "^ Run stopped by SIGTERM (signal 15)$" "$run node$k"
      expect "$log" "^               End of test " "$run node$k"
      [ "$(cat "$work/$run/node$k/status" 2>/dev/null)" = 143 ] || fail "$run: node$k's status"
      if [ "$run/node$k" = "$cancel/node2" ]; then
        expect "$work/$run/comparison.txt" "^  node2: STOPPED by signal 15; wrong words on processor [0-9]*\( (.*)\)\?[:,] again in \([1-9][0-9]*\) of \2 retests\(, no other processor to retest on\)\?, .*$" "$run"
        expect "$log" "^  Processor [0-9]* (.*): [0-9]* wrong words\? in .*" "$run node2's verdict"
      else
        expect "$work/$run/comparison.txt" "^  node$k: STOPPED by signal 15, unfinished: the run was stopped by SIGTERM after [1-9][0-9]* reports\?, at [0-9.]* of its 5 minutes, [0-9]\.[0-9][0-9] of the fleet median\( on [0-9]* of [0-9]* rows\)\?$" "$run"
      fi
      expect "$work/$run/comparison.txt" "^  [ABC]  node$k: .*: 1 run, 1 stopped by SIGTERM$" "$run"
    done
    expect "$work/$run.out" "^zorbin.sbatch: not passed: node1 node2 node3 (see " "$run"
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
