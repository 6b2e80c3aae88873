# One ctest entry per test of a GoogleTest program, named <program>.<Suite>.<Test>, so that a
# program of long tests (windows, dialogs, processes under Wine) shows each test as it starts
# and ends instead of minutes of silence. The names are read from the program's sources
# (TEST and TEST_F at the start of a line) when CMake configures, and a change of a source
# configures again. The program's own entry runs whatever was not named that way, normally
# nothing.
#
#   qv_register_each_test(<target>)   at the end of the directory that added the program's
#                                     test (it shares that test's properties)

function(qv_register_each_test target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(separator "[ \t\r\n]*")
  set(declaration "\nTEST(_F)?\\(${separator}([A-Za-z0-9_]+)${separator},${separator}([A-Za-z0-9_]+)${separator}\\)")
  set(names)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX MATCHALL "${declaration}" found "\n${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE "${declaration}" "\\2.\\3" name "${match}")
      if(NOT name MATCHES "DISABLED_")
        list(APPEND names ${name})
      endif()
    endforeach()
  endforeach()
  if(NOT names)
    return()
  endif()

  set(shared ENVIRONMENT ENVIRONMENT_MODIFICATION FIXTURES_REQUIRED TIMEOUT WORKING_DIRECTORY LABELS RESOURCE_LOCK RESOURCE_GROUPS RUN_SERIAL)
  foreach(name IN LISTS names)
    add_test(NAME ${target}.${name} COMMAND ${target} --gtest_brief=1 --gtest_filter=${name})
    foreach(property IN LISTS shared)
      get_test_property(${target} ${property} value)
      if(value)
        set_tests_properties(${target}.${name} PROPERTIES ${property} "${value}")
      endif()
    endforeach()
  endforeach()
  list(JOIN names ":" named)
  set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${named}")
endfunction()
