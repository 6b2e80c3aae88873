# Runs PROGRAM with ARGS (under EMULATOR when given, "|" between its words), feeding INPUT
# on standard input, and fails unless standard output equals EXPECTED byte for byte.
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${emulator} ${PROGRAM} ${args} INPUT_FILE ${INPUT} OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${args} ended with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL} ${EXPECTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ ${ACTUAL} actual HEX)
  file(READ ${EXPECTED} expected HEX)
  message(FATAL_ERROR "output differs from ${EXPECTED}\nactual:   ${actual}\nexpected: ${expected}")
endif()
