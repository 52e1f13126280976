#!/bin/sh
# Disassembles the kernel objects of one instruction form and fails when they
# hold instructions that its needs do not allow (VEX or 256-bit registers
# without AVX, AVX2's own without AVX2 or AVX-512F, 512-bit registers without
# AVX-512F, fused multiply-adds without FMA3), or arithmetic that would change
# what is measured: fused multiply-adds in an unfused form; the other
# encoding's arithmetic; registers wider than the form's, or none of its
# width; single-precision arithmetic in a double-precision form; packed
# arithmetic, or constants read through a pointer for every word, in a scalar
# SSE form (for every vector, in a packed SSE form); SSE arithmetic in the x87 form. A fused form must fuse on its
# registers, and its formula kernels subtract nothing on their own: every
# product leaves the running sum fused (the peak's add chains, which add and
# take away a constant, are left out of that check). The form's shape is its
# line of cmake/kernelforms.cmake. KERNELS_INSTRUMENTED set (the sanitizer
# build, whose locals live off the stack) leaves out where constants are read.
# usage: kernel_code_test.sh FORM NEEDS legacy|vex|x87 xmm|ymm|zmm|none packed|scalar fused|unfused single|double|extended object...
set -e
[ $# -ge 8 ] || { echo "usage: $0 FORM NEEDS ENCODING REGISTERS PACKING FUSING WORD OBJECT..."; exit 2; }
form=$1 needs=$2 encoding=$3 registers=$4 packing=$5 fusing=$6 word=$7
shift 7
dump=$(objdump -d --no-show-raw-insn "$@")
asm=$(printf '%s\n' "$dump" | awk -F'\t' 'NF >= 2 { print $2 }')
formula=$(printf '%s\n' "$dump" |
  awk -F'\t' '/^[0-9a-f]+ <.*>:$/ { peak = ($0 ~ /peak/) } NF >= 2 && !peak { print $2 }')
. "$(dirname "$0")/kernelcodechecks.sh"

arith='(add|sub|mul|div)(ps|ss|pd|sd)'
fma='^ *v?f(n)?m(add|sub)[0-9]'
suffix=ps
[ "$word" = double ] && suffix=pd

# What the form's needs allow (vectorfeature bits: 1 AVX, 2 AVX2, 4 FMA3, 8 AVX-512F).
[ $((needs & 1)) -ne 0 ] || forbid "^ *v[a-z]|%ymm|%zmm" "VEX-encoded instructions or 256-bit registers, which need AVX"
[ $((needs & 10)) -ne 0 ] ||
  forbid "^ *(vpbroadcast|vperm2i128|vpermd|vpermq|vpermps|vpgather|vgather|vpsllv|vpsrlv|vpsrav|vpblendd|vinserti128|vextracti128)" \
    "AVX2 instructions, which need AVX2"
[ $((needs & 8)) -ne 0 ] || forbid "%zmm" "512-bit registers, which need AVX-512F"
[ $((needs & 4)) -ne 0 ] || forbid "$fma" "fused multiply-adds, which need FMA3"

# The form's shape.
[ "$fusing" = fused ] || forbid "$fma" "fused multiply-add"
case $encoding in
  legacy)
    forbid "^ *v$arith " "VEX-encoded arithmetic"
    if [ "$packing" = packed ]; then
      require "^ *(add|mul|sub)ps " "no packed SSE arithmetic"
      # Legacy SSE folds only aligned operands into arithmetic, and the words
      # are loaded unaligned (movups): a folded operand read through any other
      # register than the stack's is a constant read again through the
      # caller's pointer, once per vector, since a store could change it.
      [ -n "${KERNELS_INSTRUMENTED:-}" ] ||
        forbid "^ *(add|sub|mul)ps +-?(0x[0-9a-f]+)?\\(%r(ax|bx|cx|dx|si|di|[89]|1[0-5])" "constants read through a pointer for every vector"
    else
      require "^ *(add|mul|sub)ss " "no scalar SSE arithmetic"
      forbid "^ *v?(add|sub|mul|div)(ps|pd) " "packed arithmetic"
      # The words are loaded and stored with movss; arithmetic that reads memory
      # through any other register than the stack's reads the constants through
      # the caller's pointer, once per word, since a store could change them.
      [ -n "${KERNELS_INSTRUMENTED:-}" ] ||
        forbid "^ *(add|sub|mul)ss +-?(0x[0-9a-f]+)?\\(%r(ax|bx|cx|dx|si|di|[89]|1[0-5])" "constants read through a pointer for every word"
    fi
    ;;
  vex)
    forbid "^ *$arith " "legacy-encoded (non-VEX) SSE arithmetic"
    if [ "$fusing" = fused ]; then
      require "$fma+$suffix .*%$registers" "no $registers fused multiply-adds"
      unfusedsub "^ *vsub$suffix .*%$registers"
    else
      require "^ *v(add|mul|sub)$suffix .*%$registers" "no $registers packed arithmetic"
    fi
    ;;
  x87)
    require "^ *f(add|sub|mul)" "no x87 arithmetic"
    forbid "^ *v?$arith " "SSE arithmetic"
    forbid "%xmm|%ymm" "SSE registers"
    ;;
  *) echo "unknown encoding $encoding"; exit 2 ;;
esac
case $registers in
  xmm) forbid "%ymm|%zmm" "256-bit or wider registers" ;;
  ymm) forbid "%zmm" "512-bit registers" ;;
esac
[ "$word" = double ] && forbid "^ *v?(add|sub|mul)ps " "single-precision arithmetic"
[ $fail -eq 0 ] && echo "ok: $form kernels"
exit $fail
