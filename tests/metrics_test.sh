#!/bin/bash
# zorbin-report's metrics as the fleets read them: Debian's node_exporter,
# started on a loopback port with only its textfile collector, over the
# files written from a real table's log, a reliability log with processor
# verdicts, a log of two GPU devices, a reliability log with the processors'
# power, a fleet's node states, and a log whose file name holds a
# quote, a backslash and a brace; the scrape must hold every series and no
# scrape error, and promtool's check of each file must be clean. Skipped
# (77) where node_exporter or promtool is missing.
#   tests/metrics_test.sh BINDIR CORPUSDIR
set -u
bin=$1
corpus=$2
here=$(cd "$(dirname "$0")" && pwd)
exporter=$(command -v prometheus-node-exporter || command -v node_exporter)
if [ -z "$exporter" ] || ! command -v promtool >/dev/null || ! command -v curl >/dev/null; then
  echo "skipped: the test takes prometheus-node-exporter, promtool (prometheus) and curl"
  exit 77
fi
. "$here/scriptchecks.sh"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/textfiles" "$work/table"

(cd "$work/table" && "$bin/tarnel-sse" R 100 T 2 </dev/null >/dev/null) || fail "the table did not run"
hostile='a"b\c}.txt'
cp "$corpus/tarnel-processors.txt" "$work/$hostile"
# The burn-in's state lines with the processors' power, and its end's MFLOPS per watt.
sed -e 's/^\(  State after report .*)\)\(, steal\)/\1, power 212.4 W (package 0 118.0 W, package 1 94.4 W)\2/' \
  -e 's/^\(               End of test\)/ Power: 212.4 W median of 6 reports (lowest 212.4 W at report 1, highest 212.4 W at report 1), 298.0 MFLOPS per watt median\n\1/' \
  "$corpus/burn-in.txt" >"$work/power.txt"
for pair in "table:$work/table/TarnelLog.txt" "processors:$corpus/tarnel-processors.txt" "devices:$corpus/cuda-devices.txt" \
  "hostile:$work/$hostile" "power:$work/power.txt"; do
  name=${pair%%:*} log=${pair#*:}
  (cd "$(dirname "$log")" && "$bin/zorbin-report" metrics "$(basename "$log")" -o "$work/textfiles/$name.prom") 2>"$work/$name.err" ||
    fail "$name: zorbin-report metrics ended with $? ($(cat "$work/$name.err"))"
  promtool check metrics <"$work/textfiles/$name.prom" >"$work/$name.lint" 2>&1 || fail "$name: promtool: $(cat "$work/$name.lint")"
  [ ! -s "$work/$name.lint" ] || fail "$name: promtool's lint: $(cat "$work/$name.lint")"
done
# The fleet's node states: a node that passed, one that failed.
"$bin/zorbin-report" fleet node1="$work/table/TarnelLog.txt" node2="$corpus/tarnel-processors.txt" \
  --metrics "$work/textfiles/zorbin-fleet.prom" >/dev/null 2>"$work/fleet.err" || [ $? -eq 1 ] || fail "the fleet: $(cat "$work/fleet.err")"
promtool check metrics <"$work/textfiles/zorbin-fleet.prom" >"$work/fleet.lint" 2>&1 || fail "the fleet: promtool: $(cat "$work/fleet.lint")"
[ ! -s "$work/fleet.lint" ] || fail "the fleet: promtool's lint: $(cat "$work/fleet.lint")"

# The exporter on the first free loopback port from 19100 on.
port=""
for p in $(seq 19100 19180); do
  "$exporter" --collector.disable-defaults --collector.textfile --collector.textfile.directory="$work/textfiles" \
    --web.listen-address="127.0.0.1:$p" >"$work/exporter.log" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    curl -sf "http://127.0.0.1:$p/metrics" >"$work/scrape.txt" 2>/dev/null && { port=$p; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] && break
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
done
[ -n "$port" ] || { fail "node_exporter did not start: $(tail -3 "$work/exporter.log")"; exit 1; }

scrape=$work/scrape.txt
expect "$scrape" '^node_textfile_scrape_error 0$' "the scrape"
expect "$scrape" '^zorbin_run_passed{log="TarnelLog.txt",mode="table",program="64 Bit MP SSE Zorbin C2"} 1$' "the table"
[ "$(grep -c '^zorbin_row_passed{.*program="64 Bit MP SSE Zorbin C2",test="Data in & out",words="[0-9]*"} 1$' "$scrape")" -ge 9 ] ||
  fail "the table: not its nine passed rows"
expect "$scrape" '^zorbin_clock_hertz{log="TarnelLog.txt",program="64 Bit MP SSE Zorbin C2"} [0-9.e+]*$' "the table's state"
expect "$scrape" '^zorbin_run_passed{log="tarnel-processors.txt",mode="reliability",program="64 Bit MP SSE Zorbin C2"} 0$' "the verdicts' run"
# Its last run's verdicts: processors 0 and 1 at the same words (memory).
for c in 0 1; do
  expect "$scrape" "^zorbin_processor_wrong_words{cpu=\"$c\",kind=\"memory\",log=\"tarnel-processors.txt\",program=\"64 Bit MP SSE Zorbin C2\"} 2$" \
    "the verdict on processor $c"
done
expect "$scrape" '^zorbin_report_mflops{log="tarnel-processors.txt",program="64 Bit MP SSE Zorbin C2",stat="median"} [0-9.e+]*$' "the reports' median"
for g in 0:0 1:0 2:978 3:0; do
  expect "$scrape" "^zorbin_gpu_wrong_words{gpu=\"${g%:*}\",log=\"cuda-devices.txt\",program=\"x64 Single Precision Zorbin 1.31\"} ${g#*:}$" "device ${g%:*}"
done
expect "$scrape" '^zorbin_power_watts{log="power.txt",program="64 Bit MP SSE Zorbin C2"} 212.4$' "the power"
expect "$scrape" '^zorbin_mflops_per_watt{log="power.txt",program="64 Bit MP SSE Zorbin C2"} 298$' "the MFLOPS per watt"
expect "$scrape" '^zorbin_fleet_node_state{node="node2",state="failed"} 1$' "the fleet's failed node"
expect "$scrape" '^zorbin_fleet_node_state{node="node1",state="passed"} 1$' "the fleet's passed node"
expect "$scrape" '^zorbin_build_info{build="Compiled by GCC [^"]*",log="TarnelLog.txt",program="64 Bit MP SSE Zorbin C2",version="[0-9.]*"} 1$' "the build and the suite's version"
# The hostile name is one label value, escaped; it adds no series of its own.
expect "$scrape" '^zorbin_run_passed{log="a\\"b\\\\c}.txt",mode="reliability",program="64 Bit MP SSE Zorbin C2"} 0$' "the hostile name"
# A series for each log's last run of each program, each device apart: 1 + 1 + 4 + 1 + 1.
[ "$(grep -c '^zorbin_run_passed{' "$scrape")" = 8 ] || fail "the runs: $(grep -c '^zorbin_run_passed{' "$scrape") series, not 8"
# Files side by side repeat no series: the exporter gathered every one.
grep -q 'collected before with the same name and label values' "$work/exporter.log" && fail "a series repeated: $(grep -m1 'collected before' "$work/exporter.log")"
[ "$failures" -eq 0 ] || { cat "$scrape" | grep -v '^#' | head -40; exit 1; }
echo "metrics: every series scraped, promtool clean"
