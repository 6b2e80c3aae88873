cmake_minimum_required(VERSION 3.21)
# Builds one Setup with makensis, the same bytes from every build of one commit:
# - the files Setup packs are staged in WORK/payload with the build's time stamp (EPOCH_FILE,
#   see cmake/GitRevision.cmake) as their modification time, which `File` stores and Setup
#   gives the installed files; the build's own files carry the time they were made;
# - the uninstaller that Setup will write is kept as WORK/uninstall.exe (!uninstfinalize);
#   with SIGN, a program that signs a file in place, it is signed first, and so is Setup
#   itself (!finalize). makensis packs the signed uninstaller.
# Usage: cmake -DMAKENSIS=... -DTOUCH=... -DSCRIPT=quorvane.nsi -DVERSION=... -DBUILD_DIR=...
#              -DCATALOGUES=... -DLANGUAGES=de,fr,... -DPROGRAM=quorvane.exe -DEPOCH_FILE=...
#              -DWORK=... -DOUTFILE=... [-DSIGN=...] -P MakeSetup.cmake
foreach(name MAKENSIS TOUCH SCRIPT VERSION BUILD_DIR CATALOGUES LANGUAGES PROGRAM EPOCH_FILE WORK OUTFILE)
  if(NOT ${name})
    message(FATAL_ERROR "MakeSetup.cmake needs ${name}")
  endif()
endforeach()
file(STRINGS ${EPOCH_FILE} epoch LIMIT_COUNT 1)
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no time stamp in ${EPOCH_FILE}")
endif()

set(payload ${WORK}/payload)
file(REMOVE_RECURSE ${payload} ${WORK}/uninstall.exe ${OUTFILE})
file(MAKE_DIRECTORY ${payload})
file(COPY_FILE ${PROGRAM} ${payload}/quorvane.exe)
set(staged ${payload}/quorvane.exe)
string(REPLACE "," ";" languages "${LANGUAGES}")
foreach(language IN LISTS languages)
  set(relative locale/${language}/LC_MESSAGES/quorvane.mo)
  file(MAKE_DIRECTORY ${payload}/locale/${language}/LC_MESSAGES)
  file(COPY_FILE ${BUILD_DIR}/${relative} ${payload}/${relative})
  list(APPEND staged ${payload}/${relative})
endforeach()
execute_process(COMMAND ${TOUCH} -d @${epoch} ${staged} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot set the times of the staged files")
endif()

# makensis replaces %1 with the file it wrote; a command that fails (not 0) fails makensis.
set(finalize "\"${CMAKE_COMMAND}\" \"-DFILE=%1\"")
if(SIGN)
  string(APPEND finalize " \"-DSIGN=${SIGN}\"")
endif()
set(finalize_script "\"${CMAKE_CURRENT_LIST_DIR}/FinalizeImage.cmake\"")
set(nsh "!uninstfinalize '${finalize} \"-DCOPY=${WORK}/uninstall.exe\" -P ${finalize_script}' = 0\n")
if(SIGN)
  string(APPEND nsh "!finalize '${finalize} -P ${finalize_script}' = 0\n")
endif()
file(WRITE ${WORK}/finalize.nsh "${nsh}")

execute_process(
  COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
          -DVERSION=${VERSION} -DBUILD_DIR=${BUILD_DIR} -DCATALOGUES=${CATALOGUES}
          -DPAYLOAD=${payload} -DFINALIZE=${WORK}/finalize.nsh -DOUTFILE=${OUTFILE} ${SCRIPT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/uninstall.exe)
  file(REMOVE ${OUTFILE})
  message(FATAL_ERROR "makensis failed (${status}) on ${SCRIPT}")
endif()
