#!/bin/bash
# The fleet job script at a thousand nodes, with stand-ins for srun, scontrol
# and squeue (tests/slurm/standin) and a stand-in program that writes logs
# real runs wrote: a node with failed rows, one that blames a processor, one
# stopped, one killed, one that never started and one bound to a processor
# among passed ones. Each node's state in every output, the exit status and
# the nodes named on standard error. Nothing here depends on speed.
#   tests/fleetscale_test.sh BINDIR TESTBINDIR CORPUSDIR
set -u
bin=$1 testbin=$2 corpus=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/scriptchecks.sh"
"$here/slurm/standin/fleetnodes" "$bin" "$testbin" "$corpus" "$work/suite" || { echo "FAILED: the stand-in suite"; exit 1; }
cd "$work"
start=$(date +%s%N)
PATH=$here/slurm/standin:$PATH SLURM_JOB_ID=4242 SLURM_JOB_NODELIST='node[0001-1000]' STANDIN_NEVER=node0400 \
  ZORBIN_BIN=$work/suite/bin ZORBIN_OUT=$work/fleet bash "$here/../fleet/zorbin.sbatch" tarnel-sse R 100 T 1 \
  </dev/null >"$work/job.out" 2>"$work/job.err"
status=$?
echo "1000 nodes with stand-ins: $(( ($(date +%s%N) - start) / 1000000 )) ms"
[ "$status" = 1 ] || fail "the job ended with status $status"
[ "$(cat "$work/job.err")" = "zorbin.sbatch: not passed: node0007 node0100 node0200 node0300 node0400 (see $work/fleet/comparison.txt)" ] ||
  fail "standard error: $(cat "$work/job.err")"
c=$work/fleet/comparison.txt
expect "$c" "^Nodes of job 4242: tarnel-sse R 100 T 1, started 20[0-9-]* [0-9:]* [A-Z]*$" "the title"
expect "$c" "^States: 2 failed, 1 stopped, 1 killed or hung, 1 never ran, 995 passed$" "the states"
expect "$c" "^Standing out: 5 of 1000 nodes$" "the states"
expect "$c" "^Run again: node\[0007,0100,0200,0300,0400\]$" "the host list"
expect "$c" "^The table and page with a column per node are left out for more than 16 nodes" "the compare"
# Each node's state as comparison.txt, fleet.txt, statuses.txt, nodes.json and the page give it.
while read -r node status state pattern; do
  for f in "$c" "$work/fleet/fleet.txt"; do
    [ "$(grep -c "^  $node: " "$f")" = "$([ "$state" = passed ] && echo 1 || echo 2)" ] || fail "$node: not its lines in $f"
    expect "$f" "^  $node: ${state//_/ }$pattern" "$node"
  done
  expect "$work/fleet/statuses.txt" "^$node $status ${state//_/ }$" "$node"
  expect "$work/fleet/nodes.json" "\"state\": \"${state//_/ }\"" "$node"
  grep -q "title=\"$node: ${state//_/ }" "$work/fleet/fleet.html" || fail "$node: its cell on the page"
done <<'NODES'
node0001 0 passed : 1.00 of the fleet median$
node0007 2 failed : 9 of 9 rows failed their check; status 2: failed a check$
node0100 2 failed : wrong words on processor 1 (package 0, core 1), again in 40 of 40 retests; in memory at words 51203-51203, not on a processor; .*status 2: failed a check$
node0200 143 stopped : stopped by signal 15 (status 143); 1.00 of the fleet median$
node0300 - killed_or_hung : no status: its task ended without one (killed); [0-9] of 9 rows were never measured: the log ends before the run's end
node0400 - never_ran : no task started$
node0600 0 passed : 1.00 of the fleet median; bound to processors 3 (1 of 8 online)$
NODES
[ "$(wc -l <"$work/fleet/statuses.txt")" = 1000 ] || fail "statuses.txt has $(wc -l <"$work/fleet/statuses.txt") lines"
[ "$(grep -c '"state": "passed"' "$work/fleet/nodes.json")" = 995 ] || fail "nodes.json: not 995 passed nodes"
[ "$(cat "$work/fleet/job")" = 4242 ] && [ "$(cat "$work/fleet/node0001/job")" = 4242 ] || fail "the folders are not claimed"
[ ! -e "$work/fleet/node0400" ] || fail "node0400 has a folder"
ls "$work/fleet"/exits.tmp 2>/dev/null && fail "the job's record of the tasks is left behind"

if [ "$failures" -gt 0 ]; then
  cat "$work/job.out" "$work/job.err"
  head -n 30 "$c"
  exit 1
fi
echo "every thousand-node case passed"
