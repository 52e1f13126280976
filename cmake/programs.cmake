# The suite's programs that are not CPU builds, one line each: the program,
# its address width, its kind (benchmark: a program the fleet job runs;
# tool: the others), whether it is built for Windows, and what it does (the
# Windows version resource). With the CPU builds (cpubuilds.cmake, first)
# they are the suite: the Windows resources, the Windows tests' programs and
# the check of the lists written for people (tests/programlists_test.sh) are
# made from these lines.
set(SUITE_OTHER_PROGRAMS
    "quorv|64|benchmark|yes|CPU MFLOPS benchmark, OpenMP loops"
    "vendrel-sp|64|benchmark|no|GPU MFLOPS benchmark on CUDA devices, single precision"
    "vendrel-dp|64|benchmark|no|GPU MFLOPS benchmark on CUDA devices, double precision"
    "vendrel-sp-cl|64|benchmark|yes|GPU MFLOPS benchmark on OpenCL devices, single precision"
    "vendrel-dp-cl|64|benchmark|yes|GPU MFLOPS benchmark on OpenCL devices, double precision"
    "vendrel-sp-sim|64|benchmark|yes|GPU MFLOPS benchmark on the simulated device, single precision"
    "vendrel-dp-sim|64|benchmark|yes|GPU MFLOPS benchmark on the simulated device, double precision"
    "vendrel32-sp|32|benchmark|yes|GPU MFLOPS benchmark on the simulated device, single precision"
    "vendrel32-dp|32|benchmark|yes|GPU MFLOPS benchmark on the simulated device, double precision"
    "avxstart|64|benchmark|yes|Starts kestrel where the processor has AVX"
    "sysinfo|64|tool|yes|System information of the Zorbin benchmark suite"
    "zorbin-report|64|tool|yes|Log reader of the Zorbin benchmark suite")

# Every program of the suite as "name|width|kind|windows|description", the
# CPU builds first (kind cpu, built for Windows).
function(suite_program_lines out)
  set(lines "")
  foreach(line ${SUITE_CPU_BUILDS})
    cpubuild_fields("${line}" program kernels width description)
    list(APPEND lines "${program}|${width}|cpu|yes|${description}")
  endforeach()
  set(${out} ${lines} ${SUITE_OTHER_PROGRAMS} PARENT_SCOPE)
endfunction()

# suite_program_fields(LINE program width kind windows description)
macro(suite_program_fields line program width kind windows description)
  tablefields("${line}" ${program} ${width} ${kind} ${windows} ${description})
endmacro()
