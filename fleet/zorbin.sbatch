#!/bin/bash
#SBATCH --job-name=zorbin
#SBATCH --ntasks-per-node=1
#SBATCH --exclusive
#SBATCH --output=zorbin-%j.out
# Runs one program of the Zorbin suite once on every node of the job, each
# node in a directory of its own named after the node, and when all have
# ended writes the comparison of their logs into the job's directory.
#
#   sbatch -N 8 [--time=30] fleet/zorbin.sbatch PROGRAM [OPTION VALUE]...
#   sbatch -N 8 fleet/zorbin.sbatch tarnel-sse M 60        # an hour's burn-in
# A CPU benchmark's reliability test gets D new (varied words, a seed per
# node) unless the command names D itself; D 0 and the like give a seed.
#
# PROGRAM is one of the suite's benchmarks, found in ZORBIN_BIN (default: the
# directory of PROGRAM on the PATH; a relative one is taken from the directory
# sbatch was called from). A fleet of x86 and AArch64 nodes runs in one job:
# PROGRAM:ARMPROGRAM names what the AArch64 nodes run (a CPU build for a CPU
# build, quorv for quorv), found in ZORBIN_BIN_AARCH64, each node choosing by
# its architecture (uname -m):
#   ZORBIN_BIN_AARCH64=/opt/zorbin-aarch64 sbatch -N 8 fleet/zorbin.sbatch kestrel-fma:kestrel-sve M 60
# Each node's rows are set against the nodes of the same build. The job's directory is ZORBIN_OUT (default:
# zorbin-JOBID in the directory sbatch was called from):
#   job               the id of the job whose results the directory holds
#   NODE/             the node's log, console.txt, status (the exit status) and job
#                     (the id of the job that made the folder)
#   comparison.txt    written first: the job, its program, options and start, the
#                     count of each state and each node's state with what shows it
#                     ("node5: below the fleet: 0.70 of the fleet median on 9 of 9
#                     rows", "node2: failed: wrong words on processor 5 (package 0,
#                     core 5), again in 9 of 10 retests; ..."), the nodes that do not
#                     pass, the host list to run again and the check against the
#                     baseline; then zorbin-report compare of the nodes' logs (up to
#                     16 nodes)
#   fleet.txt         the same without the compare
#   statuses.txt      each node's "NODE STATUS STATE", STATUS "-" where it has none
#   nodes.json        the nodes' states and figures as JSON, for monitoring
#   NODE/metrics.prom the node's result as zorbin-report metrics writes it, for
#                     node_exporter's textfile collector; where ZORBIN_METRICS names
#                     a directory (the same path on every node, the collector's
#                     --collector.textfile.directory), also ZORBIN_METRICS/zorbin-NODE.prom
#   fleet.prom        each node's state and ratio to the fleet as metrics
#                     (zorbin_fleet_node_state, for the alert on a node below the
#                     fleet or its baseline); where ZORBIN_METRICS is set, also
#                     ZORBIN_METRICS/zorbin-fleet.prom on the node that ran the summary
#   fleet.html        the fleet's page: a grid of every node showing its state, then
#                     the nodes that do not pass
#   results.html      the results page with a column per node (up to 16 nodes)
#   check.txt         the check against ZORBIN_BASELINE, where it is set
# A node's state is one of: passed; failed (wrong words, naming the processor,
# a failed row, an error, a run that could not measure); below the baseline;
# below the fleet; stopped (scancel, the time limit); killed or hung (no
# status: still running at the end, or killed, with what its log shows); no
# log; never ran.
# A directory that holds another job's results is refused (status 2), so
# that no outcome is read from an earlier job's status; ZORBIN_REPLACE=yes
# replaces them, unless that job is still running: only the node folders
# that job made are removed. A folder of one of this job's nodes that holds
# a log no job of this directory made is refused, named.
# The job's exit status is 0 when every node passed (and the check, where a
# baseline is given); 1 when a node did not, named on standard error and in
# comparison.txt. 2: a wrong command line, no zorbin-report in ZORBIN_BIN, a
# baseline that cannot serve, or a directory that is not this job's.
# A stop lets each node finish its row or report in progress and write its
# stop line: keep Slurm's KillWait (30 s by default) above a report's 15 s
# and its retests (a few seconds more where it computed a wrong word). Once
# a stop is under way the job waits for the nodes' statuses at most KillWait
# less 10 seconds, then writes its summary (a few seconds for a thousand
# nodes, comparison.txt first); a node still running then is killed or hung.
# The job asks for whole nodes (--exclusive): a benchmark measures the
# processors its task was given, and on a node shared with other jobs (or
# bound by task/affinity to the job's share) that is not the machine; a
# node's run bound to fewer processors than its machine has names them.
set -u

programs="tarnel-sse kestrel kestrel-256 kestrel-512 kestrel-fma kestrel-fma512 kestrel-fma-dp kestrel-fma512-dp tarnel-sse1 tarnel-i87 quorv vendrel-sp vendrel-dp vendrel-sp-cl vendrel-dp-cl vendrel-sp-sim vendrel-dp-sim vendrel32-sp vendrel32-dp avxstart"
armbuilds="tarnel-neon kestrel-neon-fma kestrel-neon-fma-dp kestrel-sve kestrel-sve-dp tarnel-a64"
cpubuilds="tarnel-sse kestrel kestrel-256 kestrel-512 kestrel-fma kestrel-fma512 kestrel-fma-dp kestrel-fma512-dp tarnel-sse1 tarnel-i87"
program=${1:-}
armprogram=""
case $program in *:*) armprogram=${program#*:} program=${program%%:*} ;; esac
isin() {
  local p
  for p in $2; do [ "$1" = "$p" ] && return 0; done
  return 1
}
if ! isin "$program" "$programs $armbuilds"; then
  echo "zorbin.sbatch: the program must be one of: $programs $armbuilds" >&2
  exit 2
fi
if [ -n "$armprogram" ] || [ "${1:-}" != "$program" ]; then
  if ! { isin "$armprogram" "$armbuilds" && isin "$program" "$cpubuilds $armbuilds"; } && ! [ "$program:$armprogram" = quorv:quorv ]; then
    echo "zorbin.sbatch: PROGRAM:ARMPROGRAM pairs a CPU build with an AArch64 one ($armbuilds), or quorv with quorv" >&2
    exit 2
  fi
fi
shift
# A CPU benchmark's reliability test (M) runs varied words unless the
# command names D: every node draws a seed of its own from its clock, so the
# nodes screen different operands, and each log names its seed and the
# command that replays a failure. The programs read four pairs: a command
# that fills them is left as it is.
case " $cpubuilds $armbuilds avxstart " in
  *" $program "*)
    hasm="" hasd="" i=0
    for a in "$@"; do
      if [ $i -lt 8 ] && [ $((i % 2)) -eq 0 ]; then
        case ${a:0:1} in [Mm]) hasm=yes ;; [Dd]) hasd=yes ;; esac
      fi
      i=$((i + 1))
    done
    if [ -n "$hasm" ] && [ -z "$hasd" ] && [ $# -le 6 ] && [ $(($# % 2)) -eq 0 ]; then
      set -- "$@" D new
      echo "zorbin.sbatch: varied words (D new): each node draws its own seed, named in its log" >&2
    fi
    ;;
esac
bin=${ZORBIN_BIN:-$(dirname "$(command -v "$program" 2>/dev/null || echo ./"$program")")}
# The tasks change into their nodes' directories: the programs' directory
# must not depend on where they stand.
case $bin in /*) ;; *) bin=${SLURM_SUBMIT_DIR:-$(pwd)}/$bin ;; esac
if [ ! -x "$bin/$program" ]; then
  echo "zorbin.sbatch: $bin/$program is not there; set ZORBIN_BIN to the suite's bin directory" >&2
  exit 2
fi
# The AArch64 nodes' programs.
armbin=""
if [ -n "$armprogram" ]; then
  armbin=${ZORBIN_BIN_AARCH64:-}
  if [ -z "$armbin" ]; then
    echo "zorbin.sbatch: $program:$armprogram: set ZORBIN_BIN_AARCH64 to the AArch64 programs' directory" >&2
    exit 2
  fi
  case $armbin in /*) ;; *) armbin=${SLURM_SUBMIT_DIR:-$(pwd)}/$armbin ;; esac
  if [ ! -x "$armbin/$armprogram" ]; then
    echo "zorbin.sbatch: $armbin/$armprogram is not there; set ZORBIN_BIN_AARCH64 to the AArch64 programs' directory" >&2
    exit 2
  fi
fi
# Each node's textfile directory, where ZORBIN_METRICS names one: the same
# path on every node.
if [ -n "${ZORBIN_METRICS:-}" ]; then
  case $ZORBIN_METRICS in /*) ;; *) ZORBIN_METRICS=${SLURM_SUBMIT_DIR:-$(pwd)}/$ZORBIN_METRICS ;; esac
  export ZORBIN_METRICS
fi
# The summary is zorbin-report's: without it no node could be judged. It
# runs here, on the job's first node, in that node's architecture.
report=$bin/zorbin-report
[ -n "$armbin" ] && [ "$(uname -m)" = aarch64 ] && report=$armbin/zorbin-report
if [ ! -x "$report" ]; then
  echo "zorbin.sbatch: $report is not there: it writes the job's summary and check; set ZORBIN_BIN to the suite's bin directory" >&2
  exit 2
fi
# The baseline is checked before any node runs: one that is missing or
# cannot serve is found now, not after the whole fleet's run.
baseline=${ZORBIN_BASELINE:-}
if [ -n "$baseline" ]; then
  case $baseline in /*) ;; *) baseline=${SLURM_SUBMIT_DIR:-$(pwd)}/$baseline ;; esac
  if [ ! -f "$baseline" ] || [ ! -r "$baseline" ]; then
    echo "zorbin.sbatch: the baseline $baseline cannot be read" >&2
    exit 2
  fi
  if ! why=$("$report" check "$baseline" 2>&1 >/dev/null); then
    why=${why//$'\n'/; }
    echo "zorbin.sbatch: the baseline $baseline cannot serve: ${why:0:2000}" >&2
    exit 2
  fi
fi
printf -v started '%(%Y-%m-%d %H:%M:%S %Z)T' -1
jobid=${SLURM_JOB_ID:-local}
out=${ZORBIN_OUT:-${SLURM_SUBMIT_DIR:-.}/zorbin-${jobid}}
case $out in /*) ;; *) out=${SLURM_SUBMIT_DIR:-$(pwd)}/$out ;; esac
mkdir -p "$out" || exit 1
case $program in
  quorv) log=QuorvLog.txt ;;
  vendrel*) log=CudaLog.txt ;;
  *) log=TarnelLog.txt ;;
esac

# A node's name is a folder's name and a word of the comparison: a plain host
# name only (letters, digits, '.', '_' and '-', starting with a letter or digit).
plainname() {
  case $1 in "" | [!A-Za-z0-9]* | *[!A-Za-z0-9._-]*) return 1 ;; esac
  [ ${#1} -le 255 ]
}
nodes=()
while IFS= read -r n; do
  [ -n "$n" ] || continue
  if ! plainname "$n"; then
    echo "zorbin.sbatch: the node name \"$(printf '%q' "$n")\" is not a plain host name" >&2
    exit 2
  fi
  nodes+=("$n")
done < <(scontrol show hostnames "${SLURM_JOB_NODELIST:-$(hostname -s)}" 2>/dev/null || hostname -s)

# The directory is this job's: claimed by writing the job's id into it, which
# fails where another job's id is there (two jobs started at once included).
# A directory with results but no id (an older job script's) counts as another
# job's.
claim() { (set -C && echo "$jobid" >"$out/job") 2>/dev/null; }
other="" claimed=""
if claim; then
  claimed=yes
fi
if [ -z "$claimed" ]; then
  other=$(cat "$out/job" 2>/dev/null || echo "")
  if [ "$other" != "$jobid" ]; then
    if [ "${ZORBIN_REPLACE:-}" != yes ]; then
      echo "zorbin.sbatch: $out holds the results of job ${other:-?}; set ZORBIN_OUT to a new directory, or ZORBIN_REPLACE=yes to replace them" >&2
      exit 2
    fi
    if [ -n "$other" ] && squeue -h -j "$other" 2>/dev/null | grep -q .; then
      echo "zorbin.sbatch: job $other is still running in $out" >&2
      exit 2
    fi
    echo "$jobid" >"$out/job"
  fi
elif [ -e "$out/comparison.txt" ] || ls "$out"/*/status >/dev/null 2>&1; then
  if [ "${ZORBIN_REPLACE:-}" != yes ]; then
    rm -f "$out/job"
    echo "zorbin.sbatch: $out holds the results of an earlier job; set ZORBIN_OUT to a new directory, or ZORBIN_REPLACE=yes to replace them" >&2
    exit 2
  fi
fi
# What an earlier job left (or this one, requeued): the node folders it made,
# each holding its id, are removed, logs included (the programs append, and
# a node would pass on its old results). Folders no job of this directory
# made are left alone; one of this job's nodes is refused, named.
declare -A isnode=()
for n in "${nodes[@]}"; do isnode[$n]=yes; done
for d in "$out"/*/; do
  d=${d%/}
  [ -d "$d" ] || continue
  maker=""
  [ -f "$d/job" ] && read -r maker <"$d/job"
  if [ -n "$maker" ] && { [ "$maker" = "$jobid" ] || [ "$maker" = "$other" ]; }; then
    rm -f "$d/status" "$d/console.txt" "$d/job" "$d/TarnelLog.txt" "$d/QuorvLog.txt" "$d/CudaLog.txt" "$d/metrics.prom" "$d/metrics.err"
    rmdir "$d" 2>/dev/null
  elif [ -n "${isnode[${d##*/}]:-}" ] && [ -n "$(ls -A "$d" 2>/dev/null)" ]; then
    echo "zorbin.sbatch: $d holds files no job of $out made (${maker:+job $maker}${maker:-no job id}); move them away or set ZORBIN_OUT to a new directory" >&2
    # The directory is left as it was found.
    [ -z "$claimed" ] || rm -f "$out/job"
    exit 2
  fi
done
rm -f "$out/comparison.txt" "$out/results.html" "$out/check.txt" "$out/srun.pid" "$out/fleet.txt" "$out/nodes.json" \
  "$out/statuses.txt" "$out/fleet.html" "$out/exits.tmp" "$out/fleet.err"

# A stop reaches this script too: it waits for the nodes and still writes
# the comparison, which then names them as stopped.
stopped=""
trap 'stopped=yes' TERM INT HUP

# One task per node: the node's directory, the program with standard input
# closed, its status once it has ended (a stop lets it finish and say so).
# The task passes a stop on to the program: under proctrack/cgroup slurmd's
# SIGTERM reaches the task's shell alone, and the program would get only the
# SIGKILL after KillWait. Where the program gets the signal itself too
# (proctrack/linuxproc), a repeated SIGTERM is one stop.
task='
  node=${SLURMD_NODENAME:-$(hostname -s)}
  case $node in "" | [!A-Za-z0-9]* | *[!A-Za-z0-9._-]*) echo "zorbin-node: the node name is not a plain host name" >&2; exit 1 ;; esac
  mkdir -p "$1/$node" && cd "$1/$node" || exit 1
  trap "" HUP
  rm -f status
  echo "$2" >job
  # An AArch64 node runs the AArch64 program, where the job names one.
  if [ -n "$3" ] && [ "$(uname -m)" = aarch64 ]; then run=("$3" "${@:5}"); else run=("${@:4}"); fi
  "${run[@]}" </dev/null >console.txt 2>&1 &
  program=$!
  trap "kill -TERM $program 2>/dev/null" TERM
  trap "kill -INT $program 2>/dev/null" INT
  wait "$program"
  s=$?
  # A trapped signal ends the wait early: wait again until the program has ended.
  while kill -0 "$program" 2>/dev/null; do
    wait "$program"
    s=$?
  done
  # The node'"'"'s result for node_exporter'"'"'s textfile collector, written before
  # its status: beside the log, and where ZORBIN_METRICS names the node'"'"'s
  # textfile directory. A failure to write it is named in console.txt.
  report=$ZORBIN_TASK_REPORT
  [ -n "$3" ] && [ "$(uname -m)" = aarch64 ] && report=$ZORBIN_TASK_ARMREPORT
  for f in metrics.prom ${ZORBIN_METRICS:+"$ZORBIN_METRICS/zorbin-$node.prom"}; do
    "$report" metrics "$ZORBIN_TASK_LOG" -o "$f" >/dev/null 2>>metrics.err ||
      echo "zorbin-node: the metrics $f: $(tail -1 metrics.err)" >>console.txt
  done
  echo $s >status
'
# srun runs in a session of its own, outside this script's processes: at a
# stop Slurm sends SIGTERM to this script's processes too, and srun answers
# a SIGTERM by killing its tasks at once (SIGKILL), which would lose every
# node's report in progress and its stop line. The tasks get their SIGTERM
# from their nodes' slurmd all the same.
ZORBIN_TASK_REPORT=$bin/zorbin-report ZORBIN_TASK_ARMREPORT=${armbin:+$armbin/zorbin-report} ZORBIN_TASK_LOG=$log \
  setsid -f bash -c 'echo $$ >"$1/srun.pid"; exec srun --ntasks-per-node=1 --kill-on-bad-exit=0 --wait=0 \
  bash -c "$0" zorbin-node "$@"' "$task" "$out" "$jobid" "${armprogram:+$armbin/$armprogram}" "$bin/$program" "$@"
for _ in $(seq 600); do [ -s "$out/srun.pid" ] && break; sleep 0.1; done
srun=$(cat "$out/srun.pid" 2>/dev/null || echo "")
# One pass over the nodes' status files, by the shell's own reads (no
# process per node): how many have none yet, and whether one names a stop.
unfinished=0
stopseen=""
poll() {
  local n s
  unfinished=0
  for n in "${nodes[@]}"; do
    if [ -f "$out/$n/status" ]; then
      s=""
      read -r s <"$out/$n/status"
      case $s in 129 | 1[3-9][0-9] | 2[0-4][0-9] | 25[0-4]) stopseen=yes ;; esac
    else
      unfinished=$((unfinished + 1))
    fi
  done
}
# The grace a stop leaves before Slurm kills what still runs: KillWait less
# 10 seconds for this summary, at least 5.
killwait=$(scontrol show config 2>/dev/null | sed -n 's/^KillWait *= *\([0-9]*\) sec.*/\1/p')
grace=$(( ${killwait:-30} - 10 ))
[ "$grace" -ge 5 ] || grace=5
# Until srun has ended or every node has its status, and once a stop is
# under way (this script or a node's run signalled) no longer than its
# grace; then, a few seconds at most, for the statuses of tasks that end
# after srun (a shared file system shows them late).
deadline=""
overdue() {
  if [ -z "$deadline" ] && { [ -n "$stopped" ] || [ -n "$stopseen" ]; }; then deadline=$((SECONDS + grace)); fi
  [ -n "$deadline" ] && [ "$SECONDS" -ge "$deadline" ]
}
poll
while [ -n "$srun" ] && kill -0 "$srun" 2>/dev/null && [ "$unfinished" -gt 0 ] && ! overdue; do
  sleep 0.5
  poll
done
for _ in $(seq 10); do
  [ "$unfinished" -eq 0 ] || overdue && break
  sleep 0.5
  poll
done
running=""
[ -n "$srun" ] && kill -0 "$srun" 2>/dev/null && running=yes

# Each node's task as the job saw it: its exit status, or why it has none.
{
  for n in "${nodes[@]}"; do
    s=""
    [ -f "$out/$n/status" ] && read -r s <"$out/$n/status"
    if [ -n "$s" ]; then
      echo "$n $s"
    elif [ ! -d "$out/$n" ]; then
      echo "$n never"
    elif [ -n "$running" ]; then
      echo "$n running"
    else
      echo "$n nostatus"
    fi
  done
} >"$out/exits.tmp"
fleetargs=()
for n in "${nodes[@]}"; do fleetargs+=("$n=$out/$n/$log"); done
# The options as typed, quoted where they hold a blank or a line end, so
# that none can add a line of its own.
printf -v title 'Nodes of job %s: %s' "$jobid" "$program${armprogram:+:$armprogram}"
for a in "$@"; do printf -v title '%s %q' "$title" "$a"; done
title="$title, started $started"
# The summary in one reading of every log: comparison.txt first, then the
# check, the states, the JSON and the page.
checkargs=()
[ -n "$baseline" ] && checkargs=(--baseline "$baseline" --check "$out/check.txt")
"$report" fleet --title "$title" --status "$out/exits.tmp" "${checkargs[@]}" --states "$out/statuses.txt" \
  --json "$out/nodes.json" --metrics "$out/fleet.prom" -o "$out/fleet.html" "${fleetargs[@]}" >"$out/comparison.txt" 2>"$out/fleet.err"
summary=$?
# The collector reads *.prom alone: the copy is renamed into place whole.
if [ -n "${ZORBIN_METRICS:-}" ] && [ -f "$out/fleet.prom" ]; then
  if ! { cp "$out/fleet.prom" "$ZORBIN_METRICS/.zorbin-fleet.$$" && mv -f "$ZORBIN_METRICS/.zorbin-fleet.$$" "$ZORBIN_METRICS/zorbin-fleet.prom"; } 2>>"$out/fleet.err"; then
    echo "zorbin.sbatch: the fleet's metrics could not be written to $ZORBIN_METRICS" >&2
    rm -f "$ZORBIN_METRICS/.zorbin-fleet.$$"
  fi
fi
cp "$out/comparison.txt" "$out/fleet.txt"
rm -f "$out/exits.tmp"
bad=""
if [ "$summary" -ne 0 ] || ! grep -q '^Run again: ' "$out/comparison.txt"; then
  bad=" summary"
  { echo; echo "zorbin-report fleet ended with status $summary:"; head -c 65536 "$out/fleet.err"; } >>"$out/comparison.txt"
fi
if [ -f "$out/statuses.txt" ]; then
  while read -r n s state; do
    [ "$state" = passed ] || bad="$bad $n"
  done <"$out/statuses.txt"
fi
grep -q '^Check against .*: FAILED' "$out/comparison.txt" && bad="$bad check"
logs=()
for n in "${nodes[@]}"; do [ -f "$out/$n/$log" ] && logs+=("$out/$n/$log"); done
if [ ${#logs[@]} -gt 0 ]; then
  echo >>"$out/comparison.txt"
  # A column per node is for a few nodes; a fleet's are fleet.txt and fleet.html.
  if [ ${#logs[@]} -le 16 ]; then
    "$report" compare "${logs[@]}" >>"$out/comparison.txt" 2>&1
    "$report" html "${logs[@]}" -o "$out/results.html" >/dev/null 2>&1
  else
    echo "The table and page with a column per node are left out for more than 16 nodes: zorbin-report compare */$log" >>"$out/comparison.txt"
  fi
fi
if [ -n "$bad" ]; then
  echo "zorbin.sbatch: not passed:$bad (see $out/comparison.txt)" >&2
  exit 1
fi
[ -z "$stopped" ] || exit 1
exit 0
