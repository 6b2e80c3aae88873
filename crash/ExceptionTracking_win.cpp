// Recording works from a vectored exception handler, which sees every exception raised in
// the process before any frame-based handler: gcc's C++ throws (RaiseException with the code
// 0x20474343 from its SEH-based unwinder) and hardware exceptions. A fresh C++ throw is told
// from a rethrow or an unwinder resume by a __cxa_throw frame on its stack. Hardware
// exceptions count only when they happen in the program's own image.
#include "crash/ExceptionTracking_win.h"

#include <cxxabi.h>

#include <array>

namespace qv {
namespace {

constexpr DWORD kGccThrow = 0x20474343;
constexpr size_t kMaxFrames = 64;
constexpr size_t kMaxThreads = 64;

struct Record {
  DWORD threadId = 0;
  SYSTEMTIME taken{};
  uintptr_t raiseAddress = 0;
  std::array<uintptr_t, kMaxFrames> frames{};
  size_t count = 0;
};

// A fixed table: the handler must not allocate (an allocation failure would raise again).
SRWLOCK recordsLock = SRWLOCK_INIT;
std::array<Record, kMaxThreads> records;
size_t nextReused = 0;
PVOID handler = nullptr;
thread_local bool keepNextThrow = false;
thread_local bool recording = false;

bool IsHardwareException(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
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

const NT_TIB* ThreadInformationBlock() {
  const NT_TIB* tib = nullptr;
  asm("mov %%gs:0x30, %0" : "=r"(tib));  // the thread environment block starts with it
  return tib;
}

bool OnThreadStack(DWORD64 address) {
  const NT_TIB* tib = ThreadInformationBlock();
  return address >= reinterpret_cast<DWORD64>(tib->StackLimit) && address + 8 <= reinterpret_cast<DWORD64>(tib->StackBase);
}

uintptr_t FunctionStart(DWORD64 pc) {
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(pc, &imageBase, nullptr);
  return entry != nullptr ? imageBase + entry->BeginAddress : 0;
}

// Steps the context to its caller's frame; false at the end of the walk.
bool StepToCaller(CONTEXT& context) {
  DWORD64 imageBase = 0;
  if (RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr)) {
    void* handlerData = nullptr;
    DWORD64 establisher = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, entry, &context, &handlerData, &establisher, nullptr);
  } else {  // a leaf function: the return address is on top of the stack
    if (!OnThreadStack(context.Rsp)) return false;
    context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
    context.Rsp += 8;
  }
  return context.Rip != 0 && OnThreadStack(context.Rsp);
}

// Fills the record's frames from the context on; for a C++ throw only the frames after
// __cxa_throw's. False when a throw has no __cxa_throw frame (a rethrow).
bool Walk(CONTEXT context, bool isThrow, Record& record) {
  const auto throwStart = reinterpret_cast<uintptr_t>(&__cxa_throw);
  bool collecting = !isThrow;
  record.count = 0;
  for (size_t steps = 0; steps < 4 * kMaxFrames && record.count < kMaxFrames; ++steps) {
    if (collecting) record.frames[record.count++] = context.Rip;
    if (!collecting && FunctionStart(context.Rip) == throwStart) collecting = true;
    if (!StepToCaller(context)) break;
  }
  return collecting;
}

void Store(const Record& record) {
  AcquireSRWLockExclusive(&recordsLock);
  Record* slot = nullptr;
  for (Record& candidate : records)
    if (candidate.threadId == record.threadId) slot = &candidate;
  for (Record& candidate : records)
    if (slot == nullptr && candidate.threadId == 0) slot = &candidate;
  if (slot == nullptr) slot = &records[nextReused++ % kMaxThreads];
  *slot = record;
  ReleaseSRWLockExclusive(&recordsLock);
}

std::optional<Record> Find(DWORD threadId) {
  std::optional<Record> found;
  AcquireSRWLockShared(&recordsLock);
  for (const Record& record : records)
    if (record.threadId == threadId && threadId != 0) found = record;
  ReleaseSRWLockShared(&recordsLock);
  return found;
}

LONG CALLBACK RecordRaise(EXCEPTION_POINTERS* pointers) {
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  const auto address = reinterpret_cast<uintptr_t>(pointers->ExceptionRecord->ExceptionAddress);
  const bool isThrow = code == kGccThrow;
  if (recording || !(isThrow || (IsHardwareException(code) && IsOwnImageAddress(address)))) return EXCEPTION_CONTINUE_SEARCH;
  if (isThrow && keepNextThrow) {
    keepNextThrow = false;
    return EXCEPTION_CONTINUE_SEARCH;
  }
  recording = true;
  static thread_local Record record;  // too large for the faulting thread's stack
  record.threadId = GetCurrentThreadId();
  if (Walk(*pointers->ContextRecord, isThrow, record) && record.count > 0) {
    GetLocalTime(&record.taken);
    record.raiseAddress = isThrow ? record.frames[0] : address;
    Store(record);
  }
  recording = false;
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool IsOwnImageAddress(uintptr_t address) {
  const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto start = reinterpret_cast<uintptr_t>(base);
  return address >= start && address < start + nt->OptionalHeader.SizeOfImage;
}

std::optional<StackList> LastExceptStackList(DWORD threadId) {
  const std::optional<Record> record = Find(threadId);
  if (!record) return std::nullopt;
  StackList list;
  list.taken = record->taken;
  list.addresses.assign(record->frames.begin(), record->frames.begin() + record->count);
  return list;
}

std::optional<uintptr_t> LastExceptAddress(DWORD threadId) {
  const std::optional<Record> record = Find(threadId);
  if (!record) return std::nullopt;
  return record->raiseAddress;
}

void StartExceptionTracking() {
  if (handler == nullptr) handler = AddVectoredExceptionHandler(1, RecordRaise);
}

void StopExceptionTracking() {
  if (handler == nullptr) return;
  RemoveVectoredExceptionHandler(handler);
  handler = nullptr;
}

void KeepLastExceptStackForNextThrow() { keepNextThrow = true; }

}  // namespace qv
