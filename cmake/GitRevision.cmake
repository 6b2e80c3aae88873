cmake_minimum_required(VERSION 3.20)
# Writes OUT with the checkout's revision and the build's time stamp, and EPOCH_OUT with that
# time stamp alone (seconds since 1970, UTC). The time stamp is SOURCE_DATE_EPOCH when the
# environment sets it, else the commit's time, so that every build of one commit carries the
# same one; the date is its day in UTC. Outside a git checkout the revision is "unknown" and
# the time that of the top CMakeLists.txt. Each file is rewritten only when it changes.
# Usage: cmake -DSOURCE_DIR=... -DOUT=... -DEPOCH_OUT=... -P GitRevision.cmake
set(revision unknown)
set(commit_time "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%h%n%ct
                  OUTPUT_VARIABLE out RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND out MATCHES "^([0-9a-f]+)\n([0-9]+)$")
    set(revision ${CMAKE_MATCH_1})
    set(commit_time ${CMAKE_MATCH_2})
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not \"${epoch}\"")
  endif()
elseif(NOT commit_time STREQUAL "")
  set(epoch ${commit_time})
else()
  file(TIMESTAMP ${SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
endif()
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the clock.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP date "%Y-%m-%d" UTC)

# The time stamp is in the header too: a new one rebuilds what includes it, so the images
# linked with it get it in their headers as well (cmake/PackSymbolsStep.cmake).
file(CONFIGURE OUTPUT ${OUT} CONTENT
"// Generated at build time by cmake/GitRevision.cmake.
#pragma once
#define QV_GIT_REVISION \"${revision}\"
#define QV_GIT_DATE \"${date}\"
#define QV_SOURCE_DATE_EPOCH ${epoch}
")
if(EPOCH_OUT)
  file(CONFIGURE OUTPUT ${EPOCH_OUT} CONTENT "${epoch}\n")
endif()
