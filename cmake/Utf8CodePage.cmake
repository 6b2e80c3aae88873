# The tools and test programs run with the program's own code page (UTF-8), so that their
# 8-bit text means what the program's means and both builds agree on every input.
if(WIN32)
  configure_file(${CMAKE_SOURCE_DIR}/res/utf8-code-page.rc.in ${CMAKE_BINARY_DIR}/generated/utf8-code-page.rc @ONLY)
  add_library(qv_utf8_code_page OBJECT ${CMAKE_BINARY_DIR}/generated/utf8-code-page.rc)
  # CMake does not see the files an .rc pulls in.
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/utf8-code-page.rc PROPERTIES
                              OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/res/utf8-code-page.manifest)
endif()

function(qv_utf8_code_page target)
  if(WIN32)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:qv_utf8_code_page>)
  endif()
endfunction()
