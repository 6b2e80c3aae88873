# Crash report body: stack traces, packed debug data, thread list, system facts, module list
# and unit versioning records. Included by crash/CMakeLists.txt.
include(${CMAKE_SOURCE_DIR}/cmake/PackSymbols.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/UnitVersion.cmake)

target_sources(qv_core PRIVATE ReportFormat.cpp Symbols.cpp SymbolPack.cpp)
target_sources(qv_unit_tests PRIVATE tests/ReportFormatTest.cpp tests/SymbolsTest.cpp)

if(WIN32)
  add_library(qv_crash_report STATIC ReportBody_win.cpp StackTrace_win.cpp SymbolSource_win.cpp ThreadList_win.cpp
              SystemInfo_win.cpp ModuleList_win.cpp UnitVersioning_win.cpp)
  # The exception stack lists come from the exception tracking of qv_crash.
  target_link_libraries(qv_crash_report PUBLIC qv_core qv_platform psapi version $<$<TARGET_EXISTS:qv_crash>:qv_crash>)

  # The report of a real process: a test program with its own packed debug data, threads
  # started through the thread list, and a DLL whose preferred base the test occupies.
  add_library(qv_report_test_dll SHARED tests/ReportTestDll_win.cpp)
  target_link_options(qv_report_test_dll PRIVATE -Wl,--image-base=0x3A0000000)
  set_target_properties(qv_report_test_dll PROPERTIES PREFIX "" OUTPUT_NAME report_test_dll
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  qv_pack_symbols(qv_report_test_dll)
  qv_unit_version(qv_report_test_dll crash/tests/ ReportTestDll_win.cpp)

  add_executable(qv_report_tests tests/ReportBodyTest_win.cpp tests/ReportTestVersion.rc)
  target_link_libraries(qv_report_tests PRIVATE qv_crash_report ${QV_GTEST} ${QV_GTEST_MAIN})
  add_dependencies(qv_report_tests qv_report_test_dll)
  qv_pack_symbols(qv_report_tests)
  qv_unit_version(qv_report_tests crash/tests/ ReportBodyTest_win.cpp)
  qv_add_test_exe(qv_report_tests)
endif()

if(WIN32)
  # The shipped program's report, through its dialog (Wine and Xvfb).
  add_executable(qv_report_e2e_tests tests/ReportE2ETest_win.cpp)
  target_link_libraries(qv_report_e2e_tests PRIVATE qv_test_support ${QV_GTEST} ${QV_GTEST_MAIN})
  add_dependencies(qv_report_e2e_tests quorvane arg_recorder)
  target_compile_definitions(qv_report_e2e_tests PRIVATE QV_PRODUCT_VERSION="${PROJECT_VERSION}")
  qv_add_test_exe(qv_report_e2e_tests)
endif()
