#include "crash/HardwareExceptions_win.h"

#include <windows.h>

#include <malloc.h>
#include <psapi.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "crash/ExceptionTracking_win.h"
#include "platform/Utf8Text.h"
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

// Reaches the private parts of a FaultCleanup for the guard's code below.
struct FaultCleanupAccess {
  static FaultCleanup*& Next(FaultCleanup& cleanup) { return cleanup.next_; }
  static void Run(const FaultCleanup& cleanup) { cleanup.release_(cleanup.value_); }
};

namespace {

struct Fault {
  DWORD code = 0;
  uintptr_t address = 0;
  ULONG_PTR access = 0;  // access violations: 0 read, 1 write, 8 execute
  ULONG_PTR target = 0;  // access violations: the address accessed
};

// One active guard, on the stack of RunGuarded: the trampoline's stack pointer, the guard
// around it, the cleanups registered inside it and the fault that left it.
struct GuardFrame {
  void* trampolineStack = nullptr;
  GuardFrame* previous = nullptr;
  FaultCleanup* cleanups = nullptr;  // innermost first
  Fault fault;
};

// The TLS slot that holds the thread's innermost GuardFrame. A TLS slot, not thread_local:
// gcc emulates thread_local on this target, and its first use on a thread allocates.
DWORD guardSlot = TLS_OUT_OF_INDEXES;
PVOID redirectHandler = nullptr;

GuardFrame* CurrentGuard() {
  if (guardSlot == TLS_OUT_OF_INDEXES) return nullptr;
  const DWORD lastError = GetLastError();  // TlsGetValue clears it
  auto* frame = static_cast<GuardFrame*>(TlsGetValue(guardSlot));
  SetLastError(lastError);
  return frame;
}

void SetCurrentGuard(GuardFrame* frame) { TlsSetValue(guardSlot, frame); }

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
    case EXCEPTION_STACK_OVERFLOW:
      return true;
    default:
      return false;
  }
}

void Describe(const Fault& fault, FaultDescription& description) {
  char module[kModuleNameBytes];
  ModuleOfAddress(fault.address, module, sizeof module);
  char at[kModuleNameBytes + 64];
  FormatWhole(at, sizeof at, " at address %016llX in module '%s'", static_cast<unsigned long long>(fault.address), module);
  const char* className = "EExternalException";
  switch (fault.code) {
    case EXCEPTION_ACCESS_VIOLATION: {
      className = "EAccessViolation";
      const char* kind = fault.access == 1 ? "Write of" : fault.access == 8 ? "Execution of" : "Read of";
      FormatWhole(description.message, sizeof description.message, "Access violation%s. %s address %016llX", at, kind,
                    static_cast<unsigned long long>(fault.target));
      break;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      className = "EDivByZero";
      FormatWhole(description.message, sizeof description.message, "Division by zero%s", at);
      break;
    case EXCEPTION_INT_OVERFLOW:
      className = "EIntOverflow";
      FormatWhole(description.message, sizeof description.message, "Integer overflow%s", at);
      break;
    case EXCEPTION_PRIV_INSTRUCTION:
      className = "EPrivilege";
      FormatWhole(description.message, sizeof description.message, "Privileged instruction%s", at);
      break;
    case EXCEPTION_STACK_OVERFLOW:
      className = "EStackOverflow";
      FormatWhole(description.message, sizeof description.message, "Stack overflow%s", at);
      break;
    default:
      FormatWhole(description.message, sizeof description.message, "External exception %08lX%s", fault.code, at);
      break;
  }
  std::snprintf(description.className, sizeof description.className, "%s", className);
}

[[noreturn]] void ThrowPendingFault() {
  const Fault fault = CurrentGuard()->fault;
  // Back on the guard's stack: put the guard page back, so that the next overflow is
  // caught as well.
  if (fault.code == EXCEPTION_STACK_OVERFLOW) {
    _resetstkoflw();
    RecordFaultAddress(fault.address);
  }
  KeepLastExceptStackForNextThrow();  // the stack of the fault itself is the one to report
  FaultDescription description;
  Describe(fault, description);
  const std::string message = description.message;
  switch (fault.code) {
    case EXCEPTION_ACCESS_VIOLATION: throw EAccessViolation(message);
    case EXCEPTION_INT_DIVIDE_BY_ZERO: throw EDivByZero(message);
    case EXCEPTION_INT_OVERFLOW: throw EIntOverflow(message);
    case EXCEPTION_PRIV_INSTRUCTION: throw EPrivilege(message);
    case EXCEPTION_STACK_OVERFLOW: throw EStackOverflow(message);
    default: throw EExternalException(message);
  }
}

// Filters on the record alone before it looks at any state of the thread. A stack overflow
// is redirected wherever it happens (nothing is left to handle it); other faults only in
// the program's own code.
LONG CALLBACK RedirectFault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const auto address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
  if (!IsRedirected(record.ExceptionCode) || (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0)
    return EXCEPTION_CONTINUE_SEARCH;
  if (record.ExceptionCode != EXCEPTION_STACK_OVERFLOW && !IsProgramCodeAddress(address)) return EXCEPTION_CONTINUE_SEARCH;
  GuardFrame* guard = CurrentGuard();
  if (guard == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  guard->fault = {record.ExceptionCode, address, record.NumberParameters > 0 ? record.ExceptionInformation[0] : 0,
                  record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0};
  // The frames that registered these are about to be abandoned.
  for (FaultCleanup* cleanup = guard->cleanups; cleanup != nullptr; cleanup = FaultCleanupAccess::Next(*cleanup))
    FaultCleanupAccess::Run(*cleanup);
  guard->cleanups = nullptr;
  // As if the trampoline had just called ThrowPendingFault: its return address sits right
  // below the stack pointer the trampoline noted, and the stack is aligned as at a call.
  CONTEXT& context = *pointers->ContextRecord;
  context.Rsp = reinterpret_cast<DWORD64>(guard->trampolineStack) - 8;
  context.Rip = reinterpret_cast<DWORD64>(&ThrowPendingFault);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Runs fn(context) inside the trampoline; the thread's previous guard comes back however it
// ends.
void RunGuarded(void (*fn)(void*), void* context) {
  GuardFrame frame;
  frame.previous = CurrentGuard();
  SetCurrentGuard(&frame);
  struct Restore {
    GuardFrame& frame;
    ~Restore() { SetCurrentGuard(frame.previous); }
  } restore{frame};
  GuardTrampoline(fn, context, &frame.trampolineStack);
}

}  // namespace

FaultCleanup::FaultCleanup(void (*release)(void*), void* value) : release_(release), value_(value) {
  if (GuardFrame* guard = CurrentGuard()) {
    next_ = guard->cleanups;
    guard->cleanups = this;
    guard_ = guard;
  }
}

FaultCleanup::~FaultCleanup() {
  auto* guard = static_cast<GuardFrame*>(guard_);
  if (guard == nullptr) return;
  for (FaultCleanup** link = &guard->cleanups; *link != nullptr; link = &FaultCleanupAccess::Next(**link))
    if (*link == this) {
      *link = next_;
      break;
    }
}

uintptr_t ModuleOfAddress(uintptr_t address, char* fileName, size_t size) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module))
    module = nullptr;
  // The file name alone, asked for in UTF-16: a path of any length cannot cut it short.
  wchar_t name[MAX_PATH] = L"";
  K32GetModuleBaseNameW(GetCurrentProcess(), module, name, MAX_PATH);
  char utf8[MAX_PATH * 4] = "";
  WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
  FormatWhole(fileName, size, "%s", utf8);
  return reinterpret_cast<uintptr_t>(module);
}

void FormatWhole(char* buffer, size_t size, const char* format, ...) {
  if (size == 0) return;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  if (length >= 0 && static_cast<size_t>(length) >= size)
    buffer[Utf8CompleteLength(std::string_view(buffer, size - 1))] = '\0';
}

void DescribeFault(const EXCEPTION_RECORD& record, FaultDescription& description) {
  Describe({record.ExceptionCode, reinterpret_cast<uintptr_t>(record.ExceptionAddress),
            record.NumberParameters > 0 ? record.ExceptionInformation[0] : 0,
            record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0},
           description);
}

void StartHardwareExceptionRedirect() {
  if (redirectHandler != nullptr) return;
  if (guardSlot == TLS_OUT_OF_INDEXES) guardSlot = TlsAlloc();  // kept for the process
  if (guardSlot == TLS_OUT_OF_INDEXES) return;
  ULONG guarantee = kStackGuaranteeBytes;
  SetThreadStackGuarantee(&guarantee);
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
