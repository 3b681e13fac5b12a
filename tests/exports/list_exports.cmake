# Writes the library's export listing with demangled names: nm's on ELF,
# objdump's PE headers (with the export table) on Windows.
if(WINDOWS)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} COMMAND ${CXXFILT} OUTPUT_VARIABLE table RESULTS_VARIABLE results)
else()
  execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE table RESULTS_VARIABLE results)
endif()
list(FILTER results EXCLUDE REGEX "^0$")
if(results)
  message(FATAL_ERROR "could not list the exports of ${LIBRARY}")
endif()
file(WRITE ${OUTPUT} "${table}")
