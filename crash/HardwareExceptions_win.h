// Hardware exceptions (access violations and the like) of the program's own code inside a
// guarded callback come back as C++ exceptions of their own classes, thrown from the guard.
//
// How: GuardCallback runs its body through an assembly trampoline that saves every
// non-volatile register and notes its stack pointer for the thread. A vectored exception
// handler that sees a hardware exception at an address in the program's image while such a
// guard is active points the thread at a function that throws the matching exception, as if
// the trampoline had called it. The unwinder then goes from that function through the
// trampoline (which restores the guard's registers) into the guard's catch. The frames
// between the guard and the fault are abandoned: their destructors do not run.
#pragma once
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
void StartHardwareExceptionRedirect();
void StopHardwareExceptionRedirect();

}  // namespace qv
