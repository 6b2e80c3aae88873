// Recording works from a vectored exception handler, which sees every exception raised in
// the process before any frame-based handler: gcc's C++ throws (RaiseException with the code
// 0x20474343 from its SEH-based unwinder) and hardware exceptions. A fresh C++ throw is told
// from a rethrow or an unwinder resume by a __cxa_throw frame on its stack. Hardware
// exceptions count only when they happen in the program's own code.
#include "crash/ExceptionTracking_win.h"
#include "crash/HardwareExceptions_win.h"

#include <cxxabi.h>

#include <array>

namespace qv {
namespace {

constexpr DWORD kGccThrow = 0x20474343;
constexpr size_t kMaxFrames = 64;
constexpr size_t kMaxThreads = 64;

struct Record {
  DWORD threadId = 0;
  FILETIME taken{};  // UTC: reading the clock this way needs next to no stack
  uintptr_t raiseAddress = 0;
  std::array<uintptr_t, kMaxFrames> frames{};
  size_t count = 0;
};

// A fixed table: the handler must not allocate (an allocation failure would raise again).
SRWLOCK recordsLock = SRWLOCK_INIT;
std::array<Record, kMaxThreads> records;
size_t nextReused = 0;
PVOID handler = nullptr;

struct CodeRange {
  uintptr_t start = 0, end = 0;
  bool Holds(uintptr_t address) const { return address >= start && address < end; }
};
CodeRange ownImage, runtimeLibrary;  // read once, before the handler is installed

CodeRange ImageRange(HMODULE module) {
  if (module == nullptr) return {};
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto start = reinterpret_cast<uintptr_t>(base);
  return {start, start + nt->OptionalHeader.SizeOfImage};
}

void ReadCodeRanges() {
  if (ownImage.start != 0) return;
  ownImage = ImageRange(GetModuleHandleA(nullptr));
  HMODULE runtime = GetModuleHandleA("msvcrt.dll");
  if (runtime == nullptr) runtime = GetModuleHandleA("ucrtbase.dll");
  runtimeLibrary = ImageRange(runtime);
}

// Per-thread flags, in a TLS slot's value: thread_local is emulated by gcc on this target and
// allocates on a thread's first use, which the handler must never do.
constexpr uintptr_t kRecording = 1, kKeepNextThrow = 2;
DWORD flagsSlot = TLS_OUT_OF_INDEXES;

uintptr_t ThreadFlags() {
  if (flagsSlot == TLS_OUT_OF_INDEXES) return 0;
  const DWORD lastError = GetLastError();  // TlsGetValue clears it
  const auto flags = reinterpret_cast<uintptr_t>(TlsGetValue(flagsSlot));
  SetLastError(lastError);
  return flags;
}

void SetThreadFlags(uintptr_t flags) {
  if (flagsSlot != TLS_OUT_OF_INDEXES) TlsSetValue(flagsSlot, reinterpret_cast<void*>(flags));
}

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

// The thread's slot of the table; the lock is held.
Record& SlotOf(DWORD threadId) {
  Record* slot = nullptr;
  for (Record& candidate : records)
    if (candidate.threadId == threadId) slot = &candidate;
  for (Record& candidate : records)
    if (slot == nullptr && candidate.threadId == 0) slot = &candidate;
  if (slot == nullptr) slot = &records[nextReused++ % kMaxThreads];
  return *slot;
}

void Store(const Record& record) {
  AcquireSRWLockExclusive(&recordsLock);
  SlotOf(record.threadId) = record;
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

// Walks and stores the stack of an exception; out of line, so that its large frame (a copy
// of the context and the frames) is no part of the handler's own.
__attribute__((noinline)) void RecordStack(const CONTEXT& context, bool isThrow, uintptr_t address) {
  Record record;
  record.threadId = GetCurrentThreadId();
  if (Walk(context, isThrow, record) && record.count > 0) {
    GetSystemTimeAsFileTime(&record.taken);
    record.raiseAddress = isThrow ? record.frames[0] : address;
    Store(record);
  }
}

void ResumeRecording(void* flagsBefore) { SetThreadFlags(reinterpret_cast<uintptr_t>(flagsBefore) & ~kRecording); }

LONG CALLBACK RecordRaise(EXCEPTION_POINTERS* pointers) {
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  const auto address = reinterpret_cast<uintptr_t>(pointers->ExceptionRecord->ExceptionAddress);
  const bool isThrow = code == kGccThrow;
  // A stack overflow is handled on the little stack that is left (under Wine, two kilobytes
  // at most): nothing happens here; the redirect records its address once back on a stack
  // with room (RecordFaultAddress).
  if (code == EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
  if (!(isThrow || (IsHardwareException(code) && IsProgramCodeAddress(address)))) return EXCEPTION_CONTINUE_SEARCH;
  const uintptr_t flags = ThreadFlags();
  if ((flags & kRecording) != 0) return EXCEPTION_CONTINUE_SEARCH;
  if (isThrow && (flags & kKeepNextThrow) != 0) {
    SetThreadFlags(flags & ~kKeepNextThrow);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  SetThreadFlags(flags | kRecording);
  {
    // A stack overflow inside the recording leaves this frame for the guard: recording is
    // then switched back on for the thread's next exceptions.
    FaultCleanup resume(&ResumeRecording, reinterpret_cast<void*>(flags));
    RecordStack(*pointers->ContextRecord, isThrow, address);
  }
  SetThreadFlags(flags & ~kRecording);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool IsOwnImageAddress(uintptr_t address) {
  ReadCodeRanges();
  return ownImage.Holds(address);
}

bool IsProgramCodeAddress(uintptr_t address) {
  ReadCodeRanges();
  return ownImage.Holds(address) || runtimeLibrary.Holds(address);
}

std::optional<StackList> LastExceptStackList(DWORD threadId) {
  const std::optional<Record> record = Find(threadId);
  if (!record) return std::nullopt;
  StackList list;
  FILETIME local;
  FileTimeToLocalFileTime(&record->taken, &local);
  FileTimeToSystemTime(&local, &list.taken);
  list.addresses.assign(record->frames.begin(), record->frames.begin() + record->count);
  return list;
}

std::optional<uintptr_t> LastExceptAddress(DWORD threadId) {
  const std::optional<Record> record = Find(threadId);
  if (!record) return std::nullopt;
  return record->raiseAddress;
}

void StartExceptionTracking() {
  if (handler != nullptr) return;
  ReadCodeRanges();
  if (flagsSlot == TLS_OUT_OF_INDEXES) flagsSlot = TlsAlloc();  // kept for the process
  handler = AddVectoredExceptionHandler(1, RecordRaise);
}

void StopExceptionTracking() {
  if (handler == nullptr) return;
  RemoveVectoredExceptionHandler(handler);
  handler = nullptr;
}

void RecordFaultAddress(uintptr_t address) {
  Record record;
  record.threadId = GetCurrentThreadId();
  GetSystemTimeAsFileTime(&record.taken);
  record.raiseAddress = record.frames[0] = address;
  record.count = 1;
  Store(record);
}

void KeepLastExceptStackForNextThrow() { SetThreadFlags(ThreadFlags() | kKeepNextThrow); }

}  // namespace qv
