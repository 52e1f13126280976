# The CPU benchmark's kernel forms, one line each: the objects' name, the
# source, the address width, what the instructions need (vectorfeature bits
# of sysinfo/vectorsupport.h: 1 AVX, 2 AVX2, 4 FMA3, 8 AVX-512F, 16 SVE), the form's
# shape for the disassembly check (encoding legacy|vex|x87, the widest
# registers xmm|ymm|zmm, packed|scalar, fused|unfused, single|double) and the
# compile flags. The builds (cpubuilds.cmake) name their form; the kernel
# tests and the check of the instructions are made from these lines, and a
# build's record must need at least what its form needs.
set(SUITE_X86_KERNEL_FORMS
    "kernels_sse|kernels_vector.cpp|64|0|legacy|xmm|packed|unfused|single|-mno-avx"
    "kernels_avx|kernels_vector.cpp|64|1|vex|xmm|packed|unfused|single|-mavx -mno-avx2 -mno-fma"
    "kernels_avx256|kernels_vector.cpp|64|1|vex|ymm|packed|unfused|single|-mavx -mno-avx2 -mno-fma -DVECTOR_WORDS=8"
    "kernels_avx512|kernels_vector.cpp|64|9|vex|zmm|packed|unfused|single|-mavx512f -mno-fma -DVECTOR_WORDS=16"
    "kernels_fma256|kernels_vector.cpp|64|7|vex|ymm|packed|fused|single|-mavx2 -mfma -DVECTOR_WORDS=8 -DKERNEL_FUSED"
    "kernels_fma512|kernels_vector.cpp|64|13|vex|zmm|packed|fused|single|-mavx512f -mfma -DVECTOR_WORDS=16 -DKERNEL_FUSED"
    "kernels_fma256dp|kernels_vector.cpp|64|7|vex|ymm|packed|fused|double|-mavx2 -mfma -DVECTOR_WORDS=4 -DKERNEL_FUSED -DKERNEL_DOUBLE"
    "kernels_fma512dp|kernels_vector.cpp|64|13|vex|zmm|packed|fused|double|-mavx512f -mfma -DVECTOR_WORDS=8 -DKERNEL_FUSED -DKERNEL_DOUBLE"
    "kernels_scalar|kernels_scalar.cpp|64|0|legacy|xmm|scalar|unfused|single|-mno-avx"
    "kernels_x87|kernels_x87.cpp|32|0|x87|none|scalar|unfused|extended|-mno-sse")
# The AArch64 forms: the encoding neon (Advanced SIMD), sve or a64 (scalar
# floating point), the registers v (128-bit) or z (SVE's, scalable); needs
# 16 is SVE.
set(SUITE_ARM_KERNEL_FORMS
    "kernels_neon|kernels_vector.cpp|64|0|neon|v|packed|unfused|single|"
    "kernels_neonfma|kernels_vector.cpp|64|0|neon|v|packed|fused|single|-DKERNEL_FUSED"
    "kernels_neonfmadp|kernels_vector.cpp|64|0|neon|v|packed|fused|double|-DVECTOR_WORDS=2 -DKERNEL_FUSED -DKERNEL_DOUBLE"
    "kernels_sve|kernels_sve.cpp|64|16|sve|z|packed|fused|single|-march=armv8.2-a+sve -DKERNEL_FUSED"
    "kernels_svedp|kernels_sve.cpp|64|16|sve|z|packed|fused|double|-march=armv8.2-a+sve -DKERNEL_FUSED -DKERNEL_DOUBLE"
    "kernels_a64|kernels_scalar.cpp|64|0|a64|v|scalar|unfused|single|")
if(SUITE_ARM)
  set(SUITE_KERNEL_FORMS ${SUITE_ARM_KERNEL_FORMS})
else()
  set(SUITE_KERNEL_FORMS ${SUITE_X86_KERNEL_FORMS})
endif()

# kernelform_fields(LINE name source width needs encoding registers packing fusing word flags)
macro(kernelform_fields line name source width needs encoding registers packing fusing word flags)
  tablefields("${line}" ${name} ${source} ${width} ${needs} ${encoding} ${registers} ${packing} ${fusing} ${word} _kernelform_flags)
  separate_arguments(${flags} UNIX_COMMAND "${_kernelform_flags}")
endmacro()

# The line of the kernel form named objects.
function(kernelform_line out objects)
  foreach(line ${SUITE_KERNEL_FORMS})
    kernelform_fields("${line}" name source width needs encoding registers packing fusing word flags)
    if(name STREQUAL objects)
      set(${out} "${line}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no kernel form ${objects} in cmake/kernelforms.cmake")
endfunction()

# The kernel tests' definitions for the form of LINE (tests/kernels_test.cpp):
# KERNELS_FUSED, KERNELS_DOUBLE, and KERNELS_X87 or KERNELS_SCALAR.
function(kernelform_testkinds line out)
  kernelform_fields("${line}" name source width needs encoding registers packing fusing word flags)
  set(kind "")
  if(fusing STREQUAL fused)
    list(APPEND kind KERNELS_FUSED)
  endif()
  if(word STREQUAL double)
    list(APPEND kind KERNELS_DOUBLE)
  endif()
  if(encoding STREQUAL x87)
    list(APPEND kind KERNELS_X87)
  elseif(packing STREQUAL scalar)
    list(APPEND kind KERNELS_SCALAR)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()
