#!/bin/sh
# Disassembles the kernel objects of one AArch64 instruction form and fails
# where they hold arithmetic that would change what is measured: a fused
# multiply-add or multiply-subtract (FMLA, FMLS, FMADD, FMSUB, FNMADD, ...)
# in an unfused form, where the compiler contracted an add and a multiply;
# SVE's registers in a NEON form, vector arithmetic in the scalar form,
# single-precision arithmetic in a double-precision form. A fused form must
# fuse on its own registers, and its formula kernels subtract nothing on
# their own: every product leaves the running sum fused (the peak's add
# chains, which add and take away a constant, are left out of that check).
# The form's shape is its line of cmake/kernelforms.cmake.
# usage: kernel_code_arm_test.sh OBJDUMP FORM neon|sve|a64 packed|scalar fused|unfused single|double object...
set -e
[ $# -ge 7 ] || { echo "usage: $0 OBJDUMP FORM ENCODING PACKING FUSING WORD OBJECT..."; exit 2; }
objdump=$1 form=$2 encoding=$3 packing=$4 fusing=$5 word=$6
shift 6
dump=$("$objdump" -d --no-show-raw-insn "$@")
asm=$(printf '%s\n' "$dump" | awk -F'\t' 'NF >= 2 { print $2 "\t" $3 }')
formula=$(printf '%s\n' "$dump" |
  awk -F'\t' '/^[0-9a-f]+ <.*>:$/ { peak = ($0 ~ /peak/) } NF >= 2 && !peak { print $2 "\t" $3 }')
. "$(dirname "$0")/kernelcodechecks.sh"

fma='^f(n)?m(la|ls|add|sub)[[:space:]]'
lanes=4s sve=s
[ "$word" = double ] && lanes=2d sve=d

[ "$fusing" = fused ] || forbid "$fma" "fused multiply-add (contracted)"
case $encoding in
  neon)
    forbid "z[0-9]+\\." "SVE registers"
    if [ "$fusing" = fused ]; then
      require "^fml[as][[:space:]].*v[0-9]+\\.$lanes" "no NEON fused multiply-adds of its word"
      unfusedsub "^fsub[[:space:]].*v[0-9]+\\.$lanes"
    else
      require "^f(add|mul|sub)[[:space:]].*v[0-9]+\\.$lanes" "no NEON vector arithmetic of its word"
    fi
    ;;
  sve)
    require "^fml[as][[:space:]].*z[0-9]+\\.$sve" "no SVE fused multiply-adds of its word"
    unfusedsub "^fsub[[:space:]].*z[0-9]+\\."
    ;;
  a64)
    require "^f(add|mul|sub)[[:space:]]+s[0-9]+, s[0-9]+, s[0-9]+" "no scalar floating-point arithmetic"
    forbid "^f(add|mul|sub|mla|mls)[[:space:]].*(v|z)[0-9]+\\." "vector arithmetic"
    ;;
  *) echo "unknown encoding $encoding"; exit 2 ;;
esac
[ "$word" = double ] && forbid "^f(add|sub|mul|mla|mls)[[:space:]].*(v[0-9]+\\.4s|z[0-9]+\\.s)" "single-precision arithmetic"
[ $fail -eq 0 ] && echo "ok: $form kernels"
exit $fail
