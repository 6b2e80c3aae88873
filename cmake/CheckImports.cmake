cmake_minimum_required(VERSION 3.20)
# Fails when the executable imports a DLL that is not part of Windows itself, or, given
# START_DLLS, one that is not among those (the rest must load from System32 when needed:
# every import loads before the program's first line runs).
# Usage: cmake -DOBJDUMP=... -DEXE=... [-DSTART_DLLS=a.dll;b.dll] -P CheckImports.cmake
set(system_dlls
  ADVAPI32.dll KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll GDI32.dll COMCTL32.dll
  COMDLG32.dll OLE32.dll OLEAUT32.dll SHLWAPI.dll VERSION.dll PSAPI.DLL DBGHELP.dll
  UxTheme.dll MSIMG32.dll ntdll.dll WINMM.dll CRYPT32.dll)
string(TOLOWER "${system_dlls}" allowed)
string(TOLOWER "${START_DLLS}" at_start)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
if(NOT names)
  message(FATAL_ERROR "no imports found in ${EXE}")
endif()
foreach(entry IN LISTS names)
  string(REPLACE "DLL Name: " "" dll "${entry}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST allowed)
    message(FATAL_ERROR "${EXE} imports ${dll}, which is not a system DLL")
  endif()
  if(START_DLLS AND NOT lower IN_LIST at_start)
    message(FATAL_ERROR "${EXE} imports ${dll}: it loads at every start; load it from System32 when needed")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
