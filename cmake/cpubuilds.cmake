# The CPU benchmark's builds, one line each: the program, its kernel form
# (cmake/kernelforms.cmake), its address width, what it does (the Windows
# version resource), its title, its kernels in the banner and the usage, the
# default table's run time in the usage, where its arrays come from (heap256,
# pages, heap64) and what its cannot-run record names where its form's
# instructions are missing. The C++ record of each (cpubench/cpubuilds.h) is
# made from its line and its form's: the vector width, the word, fused or not,
# x87 and what it needs come from the form.
set(SUITE_X86_CPU_BUILDS
    "tarnel-sse|kernels_sse|64|CPU MFLOPS benchmark, SSE 4-word vectors|64 Bit MP SSE Zorbin C2|SSE 4-word vector|2 seconds|heap256|"
    "kestrel|kernels_avx|64|CPU MFLOPS benchmark, AVX-encoded 4-word vectors|64 Bit MP AVX Zorbin 2|AVX-encoded 4-word vector|2 seconds|heap256|AVX instructions"
    "kestrel-256|kernels_avx256|64|CPU MFLOPS benchmark, AVX 8-word (256-bit) vectors|64 Bit MP 256-bit AVX Zorbin 2|AVX 8-word (256-bit) vector|2 seconds|pages|256-bit AVX instructions"
    "kestrel-512|kernels_avx512|64|CPU MFLOPS benchmark, AVX-512F 16-word (512-bit) vectors|64 Bit MP 512-bit AVX-512 Zorbin 2|AVX-512F 16-word (512-bit) vector|2 seconds|pages|512-bit AVX-512 instructions"
    "kestrel-fma|kernels_fma256|64|CPU MFLOPS benchmark, AVX2 fused multiply-add 8-word vectors|64 Bit MP 256-bit FMA Zorbin 2|AVX2 fused multiply-add 8-word (256-bit) vector|2 seconds|pages|256-bit AVX2 and FMA3 instructions"
    "kestrel-fma512|kernels_fma512|64|CPU MFLOPS benchmark, AVX-512F fused multiply-add 16-word vectors|64 Bit MP 512-bit AVX-512 FMA Zorbin 2|AVX-512F fused multiply-add 16-word (512-bit) vector|2 seconds|pages|512-bit AVX-512 and FMA3 instructions"
    "kestrel-fma-dp|kernels_fma256dp|64|CPU MFLOPS benchmark, AVX2 fused multiply-add, double precision|64 Bit MP 256-bit FMA Double Precision Zorbin 2|AVX2 fused multiply-add 4-word (256-bit) double-precision vector|2 seconds|pages|256-bit AVX2 and FMA3 instructions"
    "kestrel-fma512-dp|kernels_fma512dp|64|CPU MFLOPS benchmark, AVX-512F fused multiply-add, double precision|64 Bit MP 512-bit AVX-512 FMA Double Precision Zorbin 2|AVX-512F fused multiply-add 8-word (512-bit) double-precision vector|2 seconds|pages|512-bit AVX-512 and FMA3 instructions"
    "tarnel-sse1|kernels_scalar|64|CPU MFLOPS benchmark, scalar SSE|64 Bit MP SSE Zorbin 1|scalar SSE|5 seconds|pages|"
    "tarnel-i87|kernels_x87|32|CPU MFLOPS benchmark, x87 arithmetic|Windows 32 Bit MP i87 Zorbin 1|x87|25 seconds|heap64|")
# The AArch64 builds: NEON (Advanced SIMD, in every AArch64 processor that
# runs Linux) unfused and fused, SVE fused at whatever vector length the
# processor has, and scalar.
set(SUITE_ARM_CPU_BUILDS
    "tarnel-neon|kernels_neon|64|CPU MFLOPS benchmark, NEON 4-word vectors|64 Bit MP NEON Zorbin C2|NEON 4-word vector|2 seconds|heap256|"
    "kestrel-neon-fma|kernels_neonfma|64|CPU MFLOPS benchmark, NEON fused multiply-add 4-word vectors|64 Bit MP NEON FMA Zorbin 2|NEON fused multiply-add 4-word (128-bit) vector|2 seconds|heap256|"
    "kestrel-neon-fma-dp|kernels_neonfmadp|64|CPU MFLOPS benchmark, NEON fused multiply-add, double precision|64 Bit MP NEON FMA Double Precision Zorbin 2|NEON fused multiply-add 2-word (128-bit) double-precision vector|2 seconds|heap256|"
    "kestrel-sve|kernels_sve|64|CPU MFLOPS benchmark, SVE fused multiply-add at the processor's vector length|64 Bit MP SVE FMA Zorbin 2|SVE fused multiply-add scalable vector|2 seconds|pages|SVE instructions"
    "kestrel-sve-dp|kernels_svedp|64|CPU MFLOPS benchmark, SVE fused multiply-add, double precision|64 Bit MP SVE FMA Double Precision Zorbin 2|SVE fused multiply-add scalable double-precision vector|2 seconds|pages|SVE instructions"
    "tarnel-a64|kernels_a64|64|CPU MFLOPS benchmark, scalar A64 floating point|64 Bit MP A64 Zorbin 1|scalar A64 floating-point|5 seconds|pages|")
if(SUITE_ARM)
  set(SUITE_CPU_BUILDS ${SUITE_ARM_CPU_BUILDS})
else()
  set(SUITE_CPU_BUILDS ${SUITE_X86_CPU_BUILDS})
endif()

# tablefields(LINE var...): the fields of one line of a table ("a|b|c"), in
# order, into the variables named.
macro(tablefields line)
  string(REPLACE "|" ";" _tablefields "${line}")
  set(_tablefield 0)
  foreach(_tablevariable ${ARGN})
    list(GET _tablefields ${_tablefield} ${_tablevariable})
    math(EXPR _tablefield "${_tablefield} + 1")
  endforeach()
endmacro()

# cpubuild_fields(LINE program kernels width description): the fields of one line.
macro(cpubuild_fields line program kernels width description)
  tablefields("${line}" ${program} ${kernels} ${width} ${description})
endmacro()

# The programs of the CPU builds of one address width, in the table's order.
function(cpubuild_programs out width)
  set(programs "")
  foreach(line ${SUITE_CPU_BUILDS})
    cpubuild_fields("${line}" program kernels w description)
    if(w EQUAL width)
      list(APPEND programs ${program})
    endif()
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

# The C++ table of the builds' records (cpubuilds.h includes it), written
# into the build tree from the lines above and their kernel forms.
function(cpubuild_write_records file)
  set(text "// Made by CMake from cmake/cpubuilds.cmake and cmake/kernelforms.cmake.\n")
  string(APPEND text "inline constexpr cpubuild cpubuilds[] = {\n")
  foreach(line ${SUITE_CPU_BUILDS})
    tablefields("${line}" program kernels width description title kernelform runtime memory instructions)
    kernelform_line(form ${kernels})
    kernelform_fields("${form}" name source formwidth needs encoding registers packing fusing word flags)
    # SVE's registers ("z") are as wide as the processor makes them: 0 bits
    # here, the length read at run time; they must be supported, as 256 and
    # 512 bits must.
    set(bits 128)
    if(registers STREQUAL "ymm")
      set(bits 256)
    elseif(registers STREQUAL "zmm")
      set(bits 512)
    elseif(registers STREQUAL "z")
      set(bits 0)
    endif()
    set(iswide false)
    if(bits GREATER 128 OR bits EQUAL 0)
      set(iswide true)
    endif()
    set(isvector false)
    if(packing STREQUAL "packed")
      set(isvector true)
    endif()
    set(isx87 false)
    if(encoding STREQUAL "x87")
      set(isx87 true)
    endif()
    set(isfused false)
    if(fusing STREQUAL "fused")
      set(isfused true)
    endif()
    set(bytes 4)
    if(word STREQUAL "double")
      set(bytes 8)
    endif()
    string(APPEND text "    {\"${program}\", \"${title}\", \"${kernelform}\", \"${runtime}\", ${bits}, ${isvector}, ${iswide}, ${isx87}, "
                       "arraymemory::${memory}, ${width}, ${needs}, \"${instructions}\", ${isfused}, ${bytes}},\n")
  endforeach()
  string(APPEND text "};\n")
  # Written only when it changes, so that a configure does not rebuild every build.
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()
