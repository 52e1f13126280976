# The CPU benchmark's builds, one line each: the program, its kernel objects
# (cpubench/CMakeLists.txt), its address width and what it does (the Windows
# version resource). Each has its record in cpubench/cpubuilds.h.
set(SUITE_CPU_BUILDS
    "tarnel-sse|kernels_sse|64|CPU MFLOPS benchmark, SSE 4-word vectors"
    "kestrel|kernels_avx|64|CPU MFLOPS benchmark, AVX-encoded 4-word vectors"
    "kestrel-256|kernels_avx256|64|CPU MFLOPS benchmark, AVX 8-word (256-bit) vectors"
    "kestrel-512|kernels_avx512|64|CPU MFLOPS benchmark, AVX-512F 16-word (512-bit) vectors"
    "kestrel-fma|kernels_fma256|64|CPU MFLOPS benchmark, AVX2 fused multiply-add 8-word vectors"
    "kestrel-fma512|kernels_fma512|64|CPU MFLOPS benchmark, AVX-512F fused multiply-add 16-word vectors"
    "kestrel-fma-dp|kernels_fma256dp|64|CPU MFLOPS benchmark, AVX2 fused multiply-add, double precision"
    "kestrel-fma512-dp|kernels_fma512dp|64|CPU MFLOPS benchmark, AVX-512F fused multiply-add, double precision"
    "tarnel-sse1|kernels_scalar|64|CPU MFLOPS benchmark, scalar SSE"
    "tarnel-i87|kernels_x87|32|CPU MFLOPS benchmark, x87 arithmetic")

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
