// Hardware exceptions (access violations and the like) of the program's own code inside a
// guarded callback come back as C++ exceptions of their own classes, thrown from the guard.
//
// How: GuardCallback runs its body through an assembly trampoline that saves every
// non-volatile register and notes its stack pointer for the thread. A vectored exception
// handler that sees a hardware exception at an address in the program's image while such a
// guard is active points the thread at a function that throws the matching exception, as if
// the trampoline had called it. The unwinder then goes from that function through the
// trampoline (which restores the guard's registers) into the guard's catch. The frames
// between the guard and the fault are abandoned: their destructors do not run, so code that
// holds a lock or a suspended thread inside a guard registers a FaultCleanup.
//
// A stack overflow inside a guard takes the same way: the throw runs on the guard's stack,
// after the stack's guard page has been restored, so a later overflow is caught again. The
// thread that installs the redirect reserves a stack guarantee for the handlers.
//
// The vectored handler allocates nothing and takes no lock: the guard of a thread lives on
// that thread's stack and is found through a TLS slot.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/Exception.h"

namespace qv {

// Base of the exceptions made from hardware exceptions.
QV_DECLARE_EXCEPTION(EExternal, Exception);
QV_DECLARE_EXCEPTION(EAccessViolation, EExternal);
QV_DECLARE_EXCEPTION(EDivByZero, EExternal);
QV_DECLARE_EXCEPTION(EIntOverflow, EExternal);
QV_DECLARE_EXCEPTION(EPrivilege, EExternal);
QV_DECLARE_EXCEPTION(EStackOverflow, EExternal);
QV_DECLARE_EXCEPTION(EExternalException, EExternal);

// Installs / removes the redirect and the guard's trampoline. Each safe to call twice.
// Start also reserves the stack guarantee of the calling thread.
void StartHardwareExceptionRedirect();
void StopHardwareExceptionRedirect();

// The bytes of stack kept for the handlers of a stack overflow on the installing thread.
inline constexpr unsigned long kStackGuaranteeBytes = 64 * 1024;

// While it lives, `release(value)` runs when a hardware exception leaves the innermost guard
// of this thread (whose frames are then abandoned), before anything is allocated. `value`
// must not point into the stack frames between the guard and the fault.
class FaultCleanup {
 public:
  FaultCleanup(void (*release)(void* value), void* value);
  ~FaultCleanup();
  FaultCleanup(const FaultCleanup&) = delete;
  FaultCleanup& operator=(const FaultCleanup&) = delete;

 private:
  friend struct FaultCleanupAccess;
  void (*release_)(void*);
  void* value_;
  FaultCleanup* next_ = nullptr;
  void* guard_ = nullptr;  // the guard it was registered with; none outside a guard
};

// The class name and message of a hardware exception, as the exceptions above carry them,
// written into fixed buffers (nothing allocated): for the last-chance error box.
struct FaultDescription {
  char className[32];
  char message[384];
};
void DescribeFault(const EXCEPTION_RECORD& record, FaultDescription& description);
// The base of the module that holds the address (0 for none) and its file name (the
// executable's for none), in UTF-8, without allocating. A file name has at most 255 UTF-16
// units, whatever the length of its folder: kModuleNameBytes holds any of them.
inline constexpr size_t kModuleNameBytes = 1024;
uintptr_t ModuleOfAddress(uintptr_t address, char* fileName, size_t size);
// snprintf into a fixed buffer that never ends in a character it had to cut (UTF-8).
void FormatWhole(char* buffer, size_t size, const char* format, ...);

}  // namespace qv
