#!/bin/sh
# Disassembles the kernel objects of one instruction form and fails when they
# hold arithmetic that would change what is measured: fused multiply-adds
# anywhere but in the fused forms; 256-bit or legacy-encoded arithmetic in the
# AVX form; no 256-bit (ymm) arithmetic, or 512-bit registers, in the AVX
# 256-bit form; no 512-bit (zmm) arithmetic in the AVX-512 form; VEX in the
# SSE form; packed arithmetic, or constants read through a pointer for every
# word, in the scalar form; SSE arithmetic in the x87
# form. The fused forms (single or double precision) must fuse on their
# vectors (ymm, zmm), and their formula kernels subtract nothing on their own:
# every product leaves the running sum fused (the peak's add chains, which
# add and take away a constant, are left out of that check).
# usage: kernel_code_test.sh sse|avx|avx256|avx512|fma256|fma512|fma256dp|fma512dp|scalar|x87 object...
set -e
form=$1
shift
dump=$(objdump -d --no-show-raw-insn "$@")
asm=$(printf '%s\n' "$dump" | awk -F'\t' 'NF >= 2 { print $2 }')
formula=$(printf '%s\n' "$dump" |
  awk -F'\t' '/^[0-9a-f]+ <.*>:$/ { peak = ($0 ~ /peak/) } NF >= 2 && !peak { print $2 }')
fail=0
has() { printf '%s\n' "$asm" | grep -Eq "$1"; }
unfusedsub() {
  if printf '%s\n' "$formula" | grep -Eq "$1"; then
    echo "FAIL ($form): a subtraction left unfused in a formula kernel"
    printf '%s\n' "$formula" | grep -E "$1" | sort | uniq -c | head -5
    fail=1
  fi
}
forbid() {
  if has "$1"; then
    echo "FAIL ($form): $2"
    printf '%s\n' "$asm" | grep -E "$1" | sort | uniq -c | head -5
    fail=1
  fi
}
require() { has "$1" || { echo "FAIL ($form): $2"; fail=1; }; }

arith='(add|sub|mul|div)(ps|ss|pd|sd)'
fma='^ *v?f(n)?m(add|sub)[0-9]'
case $form in
  fma*) ;;
  *) forbid "$fma" "fused multiply-add" ;;
esac
case $form in
  sse)
    require "^ *(add|mul|sub)ps " "no packed SSE arithmetic"
    forbid "^ *v$arith " "VEX-encoded arithmetic"
    ;;
  avx)
    require "^ *v(add|mul|sub)ps .*%xmm" "no VEX packed arithmetic"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    forbid "%ymm|%zmm" "256-bit or wider registers"
    ;;
  avx256)
    require "^ *v(add|mul|sub)ps .*%ymm" "no 256-bit packed arithmetic"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    forbid "%zmm" "512-bit registers"
    ;;
  avx512)
    require "^ *v(add|mul|sub)ps .*%zmm" "no 512-bit packed arithmetic"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    ;;
  fma256)
    require "$fma+ps .*%ymm" "no 256-bit fused multiply-adds"
    unfusedsub "^ *vsubps .*%ymm"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    forbid "%zmm" "512-bit registers"
    ;;
  fma512)
    require "$fma+ps .*%zmm" "no 512-bit fused multiply-adds"
    unfusedsub "^ *vsubps .*%zmm"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    ;;
  fma256dp)
    require "$fma+pd .*%ymm" "no 256-bit double-precision fused multiply-adds"
    unfusedsub "^ *vsubpd .*%ymm"
    forbid "^ *v(add|sub|mul)ps " "single-precision arithmetic"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    forbid "%zmm" "512-bit registers"
    ;;
  fma512dp)
    require "$fma+pd .*%zmm" "no 512-bit double-precision fused multiply-adds"
    unfusedsub "^ *vsubpd .*%zmm"
    forbid "^ *v(add|sub|mul)ps " "single-precision arithmetic"
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    ;;
  scalar)
    require "^ *(add|mul|sub)ss " "no scalar SSE arithmetic"
    forbid "^ *v?(add|sub|mul|div)(ps|pd) " "packed arithmetic"
    # The words are loaded and stored with movss; arithmetic that reads memory
    # through any other register than the stack's reads the constants through
    # the caller's pointer, once per word, since a store could change them.
    forbid "^ *(add|sub|mul)ss +-?(0x[0-9a-f]+)?\\(%r(ax|bx|cx|dx|si|di|[89]|1[0-5])" "constants read through a pointer for every word"
    ;;
  x87)
    require "^ *f(add|sub|mul)" "no x87 arithmetic"
    forbid "^ *v?$arith " "SSE arithmetic"
    forbid "%xmm|%ymm" "SSE registers"
    ;;
  *) echo "unknown form $form"; exit 2 ;;
esac
[ $fail -eq 0 ] && echo "ok: $form kernels"
exit $fail
