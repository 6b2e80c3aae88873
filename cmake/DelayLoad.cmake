# Delay-loaded system DLLs. A program whose property QV_DELAY_LOAD names some of the DLLs
# below carries no import of them: each of their functions is bound at its first call (the
# run-time's __delayLoadHelper2), and the DLL loads then, from System32 (they are known DLLs
# on Windows; Wine takes its own). Under Wine a DLL loaded at the program's start costs more
# than the same DLL loaded later: user32, gdi32 and advapi32 at start made the direct
# hand-off about 0.6 ms slower, of some 35 ms, and the hand-off calls only a few of their
# functions.
#
#   qv_system_library(<variable> <dll>)   in <variable>, what links <dll> (e.g. user32): its
#                                         delay-import library for a program that asks for it,
#                                         the import library for any other
#   QV_DELAY_LOADED_DLLS                  the DLLs that can be delay-loaded
set(QV_DELAY_LOADED_DLLS advapi32 user32 gdi32)
set(QV_DELAY_LIB_DIR ${CMAKE_BINARY_DIR}/delayload)

foreach(dll IN LISTS QV_DELAY_LOADED_DLLS)
  find_library(QV_IMPORT_LIB_${dll} NAMES ${dll} REQUIRED)
  set(out ${QV_DELAY_LIB_DIR}/lib${dll}_delay.a)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_DELAY_LIB_DIR}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DIMPORT_LIB=${QV_IMPORT_LIB_${dll}}
            -DDLL=${dll}.dll -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/DelayLibStep.cmake
    DEPENDS ${QV_IMPORT_LIB_${dll}} ${CMAKE_SOURCE_DIR}/cmake/DelayLibStep.cmake
    COMMENT "Making the delay-import library of ${dll}.dll"
    VERBATIM)
  add_custom_target(qv_delay_${dll} DEPENDS ${out})
endforeach()

function(qv_system_library variable dll)
  set(${variable}
      "$<IF:$<IN_LIST:${dll},$<TARGET_PROPERTY:QV_DELAY_LOAD>>,${QV_DELAY_LIB_DIR}/lib${dll}_delay.a,${dll}>"
      PARENT_SCOPE)
endfunction()
