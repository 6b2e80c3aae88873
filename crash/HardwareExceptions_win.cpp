#include "crash/HardwareExceptions_win.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "crash/ExceptionTracking_win.h"
#include "platform/RtlText.h"
#include "platform/Window_win.h"

// GuardTrampoline(fn, context, slot): saves the non-volatile registers (rbx, rbp, rdi, rsi,
// r12-r15, xmm6-xmm15) with unwind data describing them, stores its stack pointer in *slot
// and calls fn(context).
extern "C" void GuardTrampoline(void (*fn)(void*), void* context, void** slot);
asm(R"(
  .text
  .globl GuardTrampoline
  .def GuardTrampoline; .scl 2; .type 32; .endef
  .seh_proc GuardTrampoline
GuardTrampoline:
  push %rbp
  .seh_pushreg %rbp
  push %rbx
  .seh_pushreg %rbx
  push %rdi
  .seh_pushreg %rdi
  push %rsi
  .seh_pushreg %rsi
  push %r12
  .seh_pushreg %r12
  push %r13
  .seh_pushreg %r13
  push %r14
  .seh_pushreg %r14
  push %r15
  .seh_pushreg %r15
  sub $0xc8, %rsp
  .seh_stackalloc 0xc8
  movaps %xmm6, 0x20(%rsp)
  .seh_savexmm %xmm6, 0x20
  movaps %xmm7, 0x30(%rsp)
  .seh_savexmm %xmm7, 0x30
  movaps %xmm8, 0x40(%rsp)
  .seh_savexmm %xmm8, 0x40
  movaps %xmm9, 0x50(%rsp)
  .seh_savexmm %xmm9, 0x50
  movaps %xmm10, 0x60(%rsp)
  .seh_savexmm %xmm10, 0x60
  movaps %xmm11, 0x70(%rsp)
  .seh_savexmm %xmm11, 0x70
  movaps %xmm12, 0x80(%rsp)
  .seh_savexmm %xmm12, 0x80
  movaps %xmm13, 0x90(%rsp)
  .seh_savexmm %xmm13, 0x90
  movaps %xmm14, 0xa0(%rsp)
  .seh_savexmm %xmm14, 0xa0
  movaps %xmm15, 0xb0(%rsp)
  .seh_savexmm %xmm15, 0xb0
  .seh_endprologue
  mov %rsp, (%r8)
  mov %rcx, %rax
  mov %rdx, %rcx
  call *%rax
  nop
  movaps 0x20(%rsp), %xmm6
  movaps 0x30(%rsp), %xmm7
  movaps 0x40(%rsp), %xmm8
  movaps 0x50(%rsp), %xmm9
  movaps 0x60(%rsp), %xmm10
  movaps 0x70(%rsp), %xmm11
  movaps 0x80(%rsp), %xmm12
  movaps 0x90(%rsp), %xmm13
  movaps 0xa0(%rsp), %xmm14
  movaps 0xb0(%rsp), %xmm15
  add $0xc8, %rsp
  pop %r15
  pop %r14
  pop %r13
  pop %r12
  pop %rsi
  pop %rdi
  pop %rbx
  pop %rbp
  ret
  .seh_endproc
)");

namespace qv {
namespace {

struct Fault {
  DWORD code = 0;
  uintptr_t address = 0;
  ULONG_PTR access = 0;  // access violations: 0 read, 1 write, 8 execute
  ULONG_PTR target = 0;  // access violations: the address accessed
};

// The stack pointer of the innermost active guard's trampoline on this thread, or none.
thread_local void* guardStack = nullptr;
thread_local Fault pendingFault;
PVOID redirectHandler = nullptr;

bool IsRedirected(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;
  }
}

std::string Hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

std::string AtAddress(const Fault& fault) {
  return " at address " + Hex(fault.address) + " in module '" + ExtractFileName(TApplication::Instance().ExeName()) + "'";
}

[[noreturn]] void ThrowPendingFault() {
  const Fault fault = pendingFault;
  KeepLastExceptStackForNextThrow();  // the stack of the fault itself is the one to report
  switch (fault.code) {
    case EXCEPTION_ACCESS_VIOLATION: {
      const char* kind = fault.access == 1 ? "Write of" : fault.access == 8 ? "Execution of" : "Read of";
      throw EAccessViolation("Access violation" + AtAddress(fault) + ". " + kind + " address " + Hex(fault.target));
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      throw EDivByZero("Division by zero" + AtAddress(fault));
    case EXCEPTION_INT_OVERFLOW:
      throw EIntOverflow("Integer overflow" + AtAddress(fault));
    case EXCEPTION_PRIV_INSTRUCTION:
      throw EPrivilege("Privileged instruction" + AtAddress(fault));
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "%08lX", fault.code);
      throw EExternalException(std::string("External exception ") + code + AtAddress(fault));
    }
  }
}

LONG CALLBACK RedirectFault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const auto address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
  if (guardStack == nullptr || !IsRedirected(record.ExceptionCode) || !IsOwnImageAddress(address) ||
      (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0)
    return EXCEPTION_CONTINUE_SEARCH;
  pendingFault = {record.ExceptionCode, address, record.NumberParameters > 0 ? record.ExceptionInformation[0] : 0,
                  record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0};
  // As if the trampoline had just called ThrowPendingFault: its return address sits right
  // below the stack pointer the trampoline noted, and the stack is aligned as at a call.
  CONTEXT& context = *pointers->ContextRecord;
  context.Rsp = reinterpret_cast<DWORD64>(guardStack) - 8;
  context.Rip = reinterpret_cast<DWORD64>(&ThrowPendingFault);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Runs fn(context) inside the trampoline; the thread's previous guard comes back however it
// ends.
void RunGuarded(void (*fn)(void*), void* context) {
  struct Restore {
    void* previous = guardStack;
    ~Restore() { guardStack = previous; }
  } restore;
  GuardTrampoline(fn, context, &guardStack);
}

}  // namespace

void StartHardwareExceptionRedirect() {
  if (redirectHandler != nullptr) return;
  redirectHandler = AddVectoredExceptionHandler(0, RedirectFault);
  guardedCallRunner = RunGuarded;
}

void StopHardwareExceptionRedirect() {
  if (redirectHandler == nullptr) return;
  guardedCallRunner = nullptr;
  RemoveVectoredExceptionHandler(redirectHandler);
  redirectHandler = nullptr;
}

}  // namespace qv
