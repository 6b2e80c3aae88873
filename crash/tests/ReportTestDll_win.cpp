// A DLL of the report tests: linked at a fixed preferred base (which the test occupies, so
// the loader relocates it), without a version resource, with its own packed debug data and
// unit versioning record.
#include <windows.h>

extern "C" __declspec(dllexport) __attribute__((noinline)) int CallFromReportTestDll(int (*callback)(void*),
                                                                                     void* context) {
  const int result = callback(context);
  // Keeps the call from being a tail call, so this frame stays on the stack.
  return result + static_cast<int>(GetCurrentThreadId() == 0);
}
