#!/bin/sh
# Compiles the CUDA kernels to PTX with the build's own nvcc flags and fails
# unless
# - each kernel fuses exactly the multiply-adds its formula names: none in the
#   2-operation kernels, one per two multiplications in the 8-operation
#   kernels, five per six in the 32-operation kernels;
# - the memory traffic is what the tests measure: the host-looped kernels load
#   and store their word in global memory, every repeat loop of the
#   in-device kernels loads and stores it in global memory, and every repeat
#   loop of the shared-memory kernels stores it to shared memory.
# - the builds carry device code for every architecture nvcc offers from 7.5
#   on, and the PTX of 7.5;
# - the reliability test's kernels (calc32r, sharecalc) read the
#   multiprocessor they run on (%smid) and store it for their block, and no
#   other kernel does.
# usage: device_code_test.sh nvcc source includedir architectures flags...
set -e
nvcc=$1 source=$2 include=$3 architectures=$4
shift 4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
for code in $("$nvcc" --list-gpu-code | sed -n 's/^sm_//p'); do
  [ "$code" -ge 75 ] || continue
  case ";$architectures;" in
    *";$code-real;"*) ;;
    *) echo "no device code for sm_$code in $architectures"; fail=1 ;;
  esac
done
case ";$architectures;" in
  *";75-virtual;"*) echo "architectures: $architectures ok" ;;
  *) echo "no PTX of compute_75 in $architectures"; fail=1 ;;
esac
for precision in "" -DGPU_DOUBLE; do
  "$nvcc" -std=c++17 "$@" $precision -I"$include" -arch=compute_75 -ptx "$source" -o "$out/k.ptx"
  awk -v p="${precision:-single}" '
    /\.entry/ { name = $3 }
    /fma\.rn/ { f[name]++ }
    /mul\.rn/ { m[name]++ }
    END {
      bad = 0
      for (n in m) {
        fused = f[n] + 0; mul = m[n]
        if (n ~ /calc2|sharecalc2/) ok = fused == 0
        else if (n ~ /calc8|sharecalc3/) ok = mul == 2 * fused && fused > 0
        else ok = 6 * fused == 5 * mul && fused > 0
        printf "%s %s: %d fused, %d multiplications %s\n", p, n, fused, mul, ok ? "ok" : "WRONG"
        if (!ok) bad = 1
      }
      exit bad
    }' "$out/k.ptx" || fail=1
  # Loops are the stretches from a label to a later branch back to it; those
  # that compute are the repeat loops.
  awk -v p="${precision:-single}" '
    function finish(   i, j, k, loops, ok, body, arith, what) {
      if (name == "") return
      kind = name ~ /sharecalc/ ? "shared" : name ~ /calc(2|8|32)r/ ? "repeat" : "host"
      loops = 0; ok = 1; what = ""
      for (i = 1; i <= n; i++) {
        if (line[i] !~ /bra(\.uni)?[ \t]+\$L__/) continue
        target = line[i]; sub(/.*bra(\.uni)?[ \t]+/, "", target); sub(/;.*/, "", target)
        for (j = 1; j < i; j++) if (index(line[j], target ":") == 1) break
        if (j >= i) continue
        arith = 0; body = ""
        for (k = j; k <= i; k++) { if (line[k] ~ /(add|mul|fma)\.rn\.f/) arith = 1; body = body "\n" line[k] }
        if (!arith) continue
        loops++
        if (kind == "shared" && body !~ /st(\.volatile)?\.shared\.f/) { ok = 0; what = what " repeat loop without a shared store;" }
        if (kind == "repeat" && (body !~ /ld(\.volatile)?\.global\.f/ || body !~ /st(\.volatile)?\.global\.f/)) {
          ok = 0; what = what " repeat loop without a global load and store;"
        }
      }
      all = ""
      for (i = 1; i <= n; i++) all = all "\n" line[i]
      if (kind == "host" && (loops > 0 || all !~ /ld\.global\.f/ || all !~ /st\.global\.f/)) { ok = 0; what = " not one global load and store;" }
      if (kind != "host" && loops == 0) { ok = 0; what = " no repeat loop;" }
      printf "%s %s: %s kernel, %d repeat loops %s%s\n", p, name, kind, loops, ok ? "ok" : "WRONG:", what
      if (!ok) bad = 1
    }
    /\.entry/ { finish(); name = $3; sub(/\(.*/, "", name); n = 0; next }
    name != "" { line[++n] = $0 }
    END { finish(); exit bad }' "$out/k.ptx" || fail=1
  awk -v p="${precision:-single}" '
    function finish() {
      if (name == "") return
      wanted = name ~ /^_Z(7calc32r|9sharecalcP)/
      ok = wanted ? smid && store : !smid
      printf "%s %s: %s %s\n", p, name, smid ? "reads %smid" : "no %smid", ok ? "ok" : "WRONG"
      if (!ok) bad = 1
    }
    /\.entry/ { finish(); name = $3; sub(/\(.*/, "", name); smid = 0; store = 0; next }
    /%smid/ { smid = 1 }
    smid && /st\.global\.u32/ { store = 1 }
    END { finish(); exit bad }' "$out/k.ptx" || fail=1
done
exit $fail
