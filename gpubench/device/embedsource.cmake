# Writes the OpenCL kernel source, with the project headers it includes
# inlined, into a C++ file as one string: cmake -DSOURCE=file.cl
# -DOUTPUT=file.cpp -DNAME=symbol -P embedsource.cmake
get_filename_component(dir ${SOURCE} DIRECTORY)
file(READ ${SOURCE} text)
string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
foreach(include IN LISTS includes)
  string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${include}")
  file(READ ${dir}/${name} header)
  string(REPLACE "#pragma once\n" "" header "${header}")
  string(REPLACE "${include}" "${header}" text "${text}")
endforeach()
if(text MATCHES "\\)clsource\"")
  message(FATAL_ERROR "${SOURCE} contains the string's closing delimiter")
endif()
file(WRITE ${OUTPUT}.new "// Generated from ${SOURCE}; edit that file.\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"clsource(${text})clsource\";\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
