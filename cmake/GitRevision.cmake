cmake_minimum_required(VERSION 3.20)
# Writes OUT with the checkout's revision and its commit date; "unknown" outside a git
# checkout. The file is rewritten only when they change.
# Usage: cmake -DSOURCE_DIR=... -DOUT=... -P GitRevision.cmake
set(revision unknown)
set(date unknown)
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%h%n%cd --date=format:%Y-%m-%d
                  OUTPUT_VARIABLE out RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND out MATCHES "^([0-9a-f]+)\n([0-9-]+)$")
    set(revision ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
  endif()
endif()
file(CONFIGURE OUTPUT ${OUT} CONTENT
"// Generated at build time by cmake/GitRevision.cmake.
#pragma once
#define QV_GIT_REVISION \"${revision}\"
#define QV_GIT_DATE \"${date}\"
")
