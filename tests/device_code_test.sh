#!/bin/sh
# Compiles the CUDA kernels to PTX with the build's own nvcc flags and fails
# unless each kernel fuses exactly the multiply-adds its formula names: none
# in the 2-operation kernels, one per two multiplications in the 8-operation
# kernels, five per six in the 32-operation kernels.
# usage: device_code_test.sh nvcc source includedir flags...
set -e
nvcc=$1 source=$2 include=$3
shift 3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
for precision in "" -DGPU_DOUBLE; do
  "$nvcc" -std=c++17 "$@" $precision -I"$include" -arch=compute_120 -ptx "$source" -o "$out/k.ptx"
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
done
exit $fail
