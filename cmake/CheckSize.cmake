cmake_minimum_required(VERSION 3.20)
# Fails when a file is larger than LIMIT bytes.
# Usage: cmake -DFILE=... -DLIMIT=... -P CheckSize.cmake
file(SIZE ${FILE} size)
math(EXPR kib "${size} / 1024")
math(EXPR limit_kib "${LIMIT} / 1024")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes (${kib} KiB), more than the ${LIMIT} bytes (${limit_kib} KiB) allowed")
endif()
message(STATUS "${FILE}: ${size} bytes (${kib} KiB) of ${limit_kib} KiB")
