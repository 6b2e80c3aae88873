cmake_minimum_required(VERSION 3.20)
# Makes the delay-import library of one system DLL from the toolchain's import library: the
# same functions, each bound at its first call instead of at the program's start.
# Usage: cmake -DNM=... -DDLLTOOL=... -DIMPORT_LIB=.../libuser32.a -DDLL=user32.dll
#              -DOUT=.../libuser32_delay.a -P DelayLibStep.cmake
foreach(required NM DLLTOOL IMPORT_LIB DLL OUT)
  if(NOT ${required})
    message(FATAL_ERROR "DelayLibStep.cmake needs ${required}")
  endif()
endforeach()
execute_process(COMMAND ${NM} ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${IMPORT_LIB}")
endif()
# Each function of the import library has its import address slot "__imp_<name>" (type I).
string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" slots "${symbols}")
set(names "")
foreach(slot IN LISTS slots)
  string(REPLACE " I __imp_" "" name "${slot}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
if(NOT names)
  message(FATAL_ERROR "no functions found in ${IMPORT_LIB}")
endif()
list(JOIN names "\n" exports)
set(def ${OUT}.def)
file(WRITE ${def} "LIBRARY ${DLL}\nEXPORTS\n${exports}\n")
# dlltool names the library's symbols after the output path it is given (its tail-merge
# function, for one): a name without the folder keeps the build's folder out of the program.
get_filename_component(folder ${OUT} DIRECTORY)
get_filename_component(name ${OUT} NAME)
get_filename_component(def_name ${def} NAME)
execute_process(COMMAND ${DLLTOOL} --input-def ${def_name} --dllname ${DLL} --output-delaylib ${name}
                WORKING_DIRECTORY ${folder} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} failed for ${DLL} (${status}): ${errors}")
endif()
