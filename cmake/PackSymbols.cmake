# Packed debug data: after linking, a module's functions and line tables are taken from its
# DWARF (mingw nm and objdump), packed by the host program `symbolpack` into a compact table
# and added to the module as the section ".qvsym"; the module is stripped of DWARF. The crash
# report resolves stack addresses from that section, with no debugger or symbol file.
#
#   qv_pack_symbols(<target>)   adds the step to a Windows executable or DLL target
include(${CMAKE_CURRENT_LIST_DIR}/UnitVersion.cmake)  # the build's time stamp

set(QV_SYMBOLPACK_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/symbolpack/SymbolPackMain.cpp
  ${CMAKE_SOURCE_DIR}/crash/SymbolPack.cpp)

if(CMAKE_CROSSCOMPILING)
  # The packer runs on the build machine: built with the host compiler, not the cross one.
  find_program(QV_HOST_CXX NAMES g++ c++ REQUIRED)
  # Cached: qv_pack_symbols runs in the scope of other folders.
  set(QV_SYMBOLPACK ${CMAKE_BINARY_DIR}/host/symbolpack CACHE INTERNAL "")
  add_custom_command(
    OUTPUT ${QV_SYMBOLPACK}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${QV_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${QV_SYMBOLPACK_SOURCES} -o ${QV_SYMBOLPACK}
    DEPENDS ${QV_SYMBOLPACK_SOURCES} ${CMAKE_SOURCE_DIR}/crash/SymbolPack.h ${CMAKE_SOURCE_DIR}/crash/SymbolEncoding.h
    COMMENT "Building the host tool symbolpack"
    VERBATIM)
  add_custom_target(qv_symbolpack DEPENDS ${QV_SYMBOLPACK})
else()
  # The packing code is part of the core already: compiled once.
  add_executable(qv_symbolpack ${CMAKE_SOURCE_DIR}/tools/symbolpack/SymbolPackMain.cpp)
  target_link_libraries(qv_symbolpack PRIVATE qv_core)
  set_target_properties(qv_symbolpack PROPERTIES OUTPUT_NAME symbolpack)
  set(QV_SYMBOLPACK $<TARGET_FILE:qv_symbolpack> CACHE INTERNAL "")
endif()

function(qv_pack_symbols target)
  if(NOT WIN32)
    return()
  endif()
  get_filename_component(tool_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
  set(prefix ${tool_dir}/x86_64-w64-mingw32-)
  add_dependencies(${target} qv_symbolpack qv_git_revision)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DIMAGE=$<TARGET_FILE:${target}> -DPACKER=${QV_SYMBOLPACK}
            -DBINUTILS_PREFIX=${prefix} -DEPOCH_FILE=${QV_SOURCE_DATE_EPOCH_FILE}
            -P ${CMAKE_SOURCE_DIR}/cmake/PackSymbolsStep.cmake
    COMMENT "Packing the debug data of ${target}"
    VERBATIM)
endfunction()
