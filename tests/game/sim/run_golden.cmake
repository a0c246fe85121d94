# Runs drovane-sim on SCRIPT (with --full when the script's first line says
# "# args: --full") and compares its standard output with EXPECTED, byte for
# byte.  To regenerate deliberately: drovane-sim [--full] X.script > X.expected
file(STRINGS ${SCRIPT} first LIMIT_COUNT 1)
set(args "")
if(first MATCHES "^# args: (.*)$")
  separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
execute_process(COMMAND ${SIM} ${args} ${SCRIPT}
                OUTPUT_FILE ${ACTUAL} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "drovane-sim exited ${rc}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL} ${EXPECTED} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "output differs from ${EXPECTED}; see ${ACTUAL}")
endif()
