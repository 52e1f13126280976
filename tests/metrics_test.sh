#!/bin/bash
# zorbin-report's metrics as the fleets read them: Debian's node_exporter,
# started on a loopback port with only its textfile collector, over the
# files written from a real table's log, a reliability log with processor
# verdicts, a log of two GPU devices and a log whose file name holds a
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
for pair in "table:$work/table/TarnelLog.txt" "processors:$corpus/tarnel-processors.txt" "devices:$corpus/cuda-devices.txt" \
  "hostile:$work/$hostile"; do
  name=${pair%%:*} log=${pair#*:}
  (cd "$(dirname "$log")" && "$bin/zorbin-report" metrics "$(basename "$log")" -o "$work/textfiles/$name.prom") 2>"$work/$name.err" ||
    fail "$name: zorbin-report metrics ended with $? ($(cat "$work/$name.err"))"
  promtool check metrics <"$work/textfiles/$name.prom" >"$work/$name.lint" 2>&1 || fail "$name: promtool: $(cat "$work/$name.lint")"
  [ ! -s "$work/$name.lint" ] || fail "$name: promtool's lint: $(cat "$work/$name.lint")"
done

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
# The hostile name is one label value, escaped; it adds no series of its own.
expect "$scrape" '^zorbin_run_passed{log="a\\"b\\\\c}.txt",mode="reliability",program="64 Bit MP SSE Zorbin C2"} 0$' "the hostile name"
# A series for each log's last run of each program, each device apart: 1 + 1 + 4 + 1.
[ "$(grep -c '^zorbin_run_passed{' "$scrape")" = 7 ] || fail "the runs: $(grep -c '^zorbin_run_passed{' "$scrape") series, not 7"
[ "$failures" -eq 0 ] || { cat "$scrape" | grep -v '^#' | head -40; exit 1; }
echo "metrics: every series scraped, promtool clean"
