cmake_minimum_required(VERSION 3.20)
# A last step on a Windows image: signs FILE in place with SIGN, a program that takes the
# file's path, when SIGN is given; then copies it to COPY, when given. makensis runs it on the
# uninstaller and on Setup it has just written (!uninstfinalize, !finalize: see MakeSetup.cmake)
# and reads the file back; the build runs it on the program. Any failure fails the build.
# Usage: cmake -DFILE=... [-DSIGN=...] [-DCOPY=...] -P FinalizeImage.cmake
if(NOT FILE OR NOT EXISTS "${FILE}")
  message(FATAL_ERROR "FinalizeImage.cmake: no file \"${FILE}\"")
endif()
if(SIGN)
  execute_process(COMMAND "${SIGN}" "${FILE}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "signing ${FILE} failed (${status})")
  endif()
endif()
if(COPY)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${FILE}" "${COPY}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot copy ${FILE} to ${COPY}")
  endif()
  # makensis writes its temporary file for its owner alone.
  file(CHMOD "${COPY}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
