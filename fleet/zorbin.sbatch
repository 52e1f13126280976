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
#
# PROGRAM is one of the suite's benchmarks, found in ZORBIN_BIN (default: the
# directory of PROGRAM on the PATH; a relative one is taken from the directory
# sbatch was called from). The job's directory is ZORBIN_OUT (default:
# zorbin-JOBID in the directory sbatch was called from):
#   job               the id of the job whose results the directory holds
#   NODE/             the node's log, console.txt and status (the exit status)
#   comparison.txt    each node's outcome and its MFLOPS against the fleet's median
#                     ("node5: passed, 0.70 of the fleet median on 9 of 9 rows"), the
#                     nodes that stand out and the host list to run again, then
#                     zorbin-report compare of the nodes' logs (up to 16 nodes);
#                     a node whose reliability run computed a wrong word names where:
#                     "node2: FAILED a check on processor 5 (package 0, core 5), again in 9 of 10 retests"
#   fleet.txt         zorbin-report fleet of the nodes, every node a line
#   nodes.json        the nodes' outcomes and figures as JSON, for monitoring
#   statuses.txt      each node's exit status, "NODE STATUS"
#   fleet.html        the fleet's page: the nodes that stand out, a grid of every node
#   results.html      the results page with a column per node (up to 16 nodes)
#   check.txt         the check against ZORBIN_BASELINE, where it is set
# A directory that holds another job's results is refused (status 2), so
# that no outcome is read from an earlier job's status; ZORBIN_REPLACE=yes
# removes them first, unless that job is still running.
# The job's exit status is 0 when every node's run passed; 1 when a node's
# run failed a check, ended on an error, could not run or was stopped
# (scancel, the time limit); those nodes are named on standard error and in
# comparison.txt. 2: a wrong command line, or a directory that is not this
# job's.
# A stop lets each node finish its row or report in progress and write its
# stop line: keep Slurm's KillWait (30 s by default) above a report's 15 s
# and its retests (a few seconds more where it computed a wrong word). Once
# a stop is under way the job waits for the nodes' statuses at most KillWait
# less 10 seconds, then writes its summary; a node still running then is
# named "no status (still running at the end)".
# The job asks for whole nodes (--exclusive): a benchmark measures the
# processors its task was given, and on a node shared with other jobs (or
# bound by task/affinity to the job's share) that is not the machine.
set -u

programs="tarnel-sse kestrel kestrel-256 kestrel-512 kestrel-fma kestrel-fma512 kestrel-fma-dp kestrel-fma512-dp tarnel-sse1 tarnel-i87 quorv vendrel-sp vendrel-dp vendrel-sp-cl vendrel-dp-cl vendrel-sp-sim vendrel-dp-sim vendrel32-sp vendrel32-dp avxstart"
program=${1:-}
known=""
for p in $programs; do [ "$program" = "$p" ] && known=yes; done
if [ -z "$known" ]; then
  echo "zorbin.sbatch: the program must be one of: $programs" >&2
  exit 2
fi
shift
bin=${ZORBIN_BIN:-$(dirname "$(command -v "$program" 2>/dev/null || echo ./"$program")")}
# The tasks change into their nodes' directories: the programs' directory
# must not depend on where they stand.
case $bin in /*) ;; *) bin=${SLURM_SUBMIT_DIR:-$(pwd)}/$bin ;; esac
if [ ! -x "$bin/$program" ]; then
  echo "zorbin.sbatch: $bin/$program is not there; set ZORBIN_BIN to the suite's bin directory" >&2
  exit 2
fi
# The baseline is checked before any node runs: a missing one is found now,
# not after the whole fleet's run.
baseline=${ZORBIN_BASELINE:-}
if [ -n "$baseline" ]; then
  case $baseline in /*) ;; *) baseline=${SLURM_SUBMIT_DIR:-$(pwd)}/$baseline ;; esac
  if [ ! -f "$baseline" ] || [ ! -r "$baseline" ]; then
    echo "zorbin.sbatch: the baseline $baseline cannot be read" >&2
    exit 2
  fi
fi
report=$bin/zorbin-report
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
if ! claim; then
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
# What an earlier job (or this one, requeued) left: the nodes' files, the
# summaries. The logs go too: the programs append, and a comparison of old
# and new runs would pass a node on its old results.
for d in "$out"/*/; do
  [ -e "$d/status" ] || [ -e "$d/console.txt" ] || continue
  rm -f "$d/status" "$d/console.txt" "$d/TarnelLog.txt" "$d/QuorvLog.txt" "$d/CudaLog.txt"
  rmdir "$d" 2>/dev/null
done
rm -f "$out/comparison.txt" "$out/results.html" "$out/check.txt" "$out/srun.pid" "$out/fleet.txt" "$out/nodes.json" \
  "$out/statuses.txt" "$out/fleet.html"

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
  "${@:2}" </dev/null >console.txt 2>&1 &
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
  echo $s >status
'
# srun runs in a session of its own, outside this script's processes: at a
# stop Slurm sends SIGTERM to this script's processes too, and srun answers
# a SIGTERM by killing its tasks at once (SIGKILL), which would lose every
# node's report in progress and its stop line. The tasks get their SIGTERM
# from their nodes' slurmd all the same.
setsid -f bash -c 'echo $$ >"$1/srun.pid"; exec srun --ntasks-per-node=1 --kill-on-bad-exit=0 --wait=0 \
  bash -c "$0" zorbin-node "$@"' "$task" "$out" "$bin/$program" "$@"
for _ in $(seq 600); do [ -s "$out/srun.pid" ] && break; sleep 0.1; done
srun=$(cat "$out/srun.pid" 2>/dev/null || echo "")
allstatus() {
  for n in "${nodes[@]}"; do [ -f "$out/$n/status" ] || return 1; done
}
# A stop is under way where this script was signalled or a node's run was.
stopping() {
  [ -n "$stopped" ] && return 0
  for n in "${nodes[@]}"; do
    case $(cat "$out/$n/status" 2>/dev/null) in 129 | 1[3-9][0-9] | 2[0-4][0-9] | 25[0-4]) return 0 ;; esac
  done
  return 1
}
# The grace a stop leaves before Slurm kills what still runs: KillWait less
# 10 seconds for this summary, at least 5.
killwait=$(scontrol show config 2>/dev/null | sed -n 's/^KillWait *= *\([0-9]*\) sec.*/\1/p')
grace=$(( ${killwait:-30} - 10 ))
[ "$grace" -ge 5 ] || grace=5
# Until srun has ended or every node has its status, and once a stop is
# under way no longer than its grace; then, bounded alike, for the statuses
# of tasks that end after srun.
deadline=""
overdue() {
  if [ -z "$deadline" ] && stopping; then deadline=$((SECONDS + grace)); fi
  [ -n "$deadline" ] && [ "$SECONDS" -ge "$deadline" ]
}
while [ -n "$srun" ] && kill -0 "$srun" 2>/dev/null && ! allstatus && ! overdue; do sleep 1; done
for _ in $(seq 120); do allstatus || overdue && break; sleep 0.5; done
running=""
[ -n "$srun" ] && kill -0 "$srun" 2>/dev/null && running=yes

bad=""
# Each node against the fleet's median of each row: its figures (without the
# statuses, which the outcome lines below give in words) for its line, and
# the nodes that stand out, the host list to run them again and the nodes'
# JSON for monitoring, with the statuses.
: >"$out/statuses.txt"
fleetargs=()
for n in "${nodes[@]}"; do
  s=$(cat "$out/$n/status" 2>/dev/null || echo "")
  [ -n "$s" ] && echo "$n $s" >>"$out/statuses.txt"
  fleetargs+=("$n=$out/$n/$log")
done
: >"$out/figures.tmp"
: >"$out/fleet.txt"
if [ -x "$report" ]; then
  "$report" fleet "${fleetargs[@]}" >"$out/figures.tmp" 2>/dev/null
  "$report" fleet --json "$out/nodes.json" --status "$out/statuses.txt" -o "$out/fleet.html" "${fleetargs[@]}" \
    >"$out/fleet.txt" 2>/dev/null
fi
{
  # The options as typed, quoted where they hold a blank or a line end, so
  # that none can add a line of its own.
  printf 'Nodes of job %s: %s' "$jobid" "$program"
  for a in "$@"; do printf ' %q' "$a"; done
  printf '\n'
  for n in "${nodes[@]}"; do
    s=$(cat "$out/$n/status" 2>/dev/null || echo "")
    case $s in
      0) what="passed" ;;
      1) what="ENDED ON AN ERROR: see its log" ;;
      2) what="FAILED a check" ;;
      3) what="COULD NOT RUN: this node lacks what the program measures" ;;
      129 | 1[3-9][0-9] | 2[0-4][0-9] | 25[0-4]) what="STOPPED by signal $((s - 128))" ;;
      255) what="DEVICE ERROR: see its log" ;;
      "") if [ -n "$running" ]; then what="no status (still running at the end)"; else what="STOPPED: no status, the run was killed or never started"; fi ;;
      *) what="COULD NOT RUN (status $s)" ;;
    esac
    # Where the node's reliability run found wrong words, as zorbin-report reads its log.
    found=""
    if [ -x "$report" ] && [ -f "$out/$n/$log" ]; then
      # (Its lines for runs that name no processor are said by the figures.)
      found=$("$report" processors "$out/$n/$log" 2>/dev/null | grep -v '^no processor named in ' | head -n 4 |
        sed ':a;N;$!ba;s/\n/; /g')
    fi
    if [ -n "$found" ]; then
      if [ "$s" = 2 ]; then what="$what $found"; else what="$what; wrong words $found"; fi
    fi
    [ "$what" = passed ] || bad="$bad $n"
    figures=$(sed -n "/^Every node:/,\$ s/^  ${n//./\\.}: //p" "$out/figures.tmp" | head -n 1)
    echo "  $n: $what${figures:+, $figures}"
  done
  echo
  # The nodes that stand out, with their reasons, and the host list to run
  # them again ("sbatch -w node[3,5] ...").
  sed -n '/^Standing out: /,/^Every node:/{/^Every node:/!p}; /^Run again: /p' "$out/fleet.txt"
  echo
} >"$out/comparison.txt"
rm -f "$out/figures.tmp"
logs=()
for n in "${nodes[@]}"; do [ -f "$out/$n/$log" ] && logs+=("$out/$n/$log"); done
if [ -x "$report" ] && [ ${#logs[@]} -gt 0 ]; then
  # A column per node is for a few nodes; a fleet's are fleet.txt and fleet.html.
  if [ ${#logs[@]} -le 16 ]; then
    "$report" compare "${logs[@]}" >>"$out/comparison.txt" 2>&1
    "$report" html "${logs[@]}" -o "$out/results.html" >/dev/null 2>&1
  else
    echo "The table and page with a column per node are left out for more than 16 nodes: zorbin-report compare */$log" >>"$out/comparison.txt"
  fi
  if [ -n "$baseline" ]; then
    if "$report" check "$baseline" "${logs[@]}" >"$out/check.txt" 2>&1; then
      echo "Check against $baseline: passed (check.txt)" >>"$out/comparison.txt"
    else
      echo "Check against $baseline: FAILED (check.txt)" >>"$out/comparison.txt"
      bad="$bad check"
    fi
  fi
fi
if [ -n "$bad" ]; then
  echo "zorbin.sbatch: not passed:$bad (see $out/comparison.txt)" >&2
  exit 1
fi
[ -z "$stopped" ] || exit 1
exit 0
