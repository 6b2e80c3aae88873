#include "crash/StackTrace_win.h"

#include <psapi.h>

#include <algorithm>
#include <array>
#include <vector>

#include "crash/HardwareExceptions_win.h"
#include "platform/Handle_win.h"

namespace qv {
namespace {

// A loaded module's code range and its function table (.pdata), read before any thread is
// suspended: the walk itself takes no lock and allocates nothing, since a suspended thread
// may hold the heap's or the loader's lock.
struct CodeModule {
  uint64_t base = 0;
  uint64_t end = 0;
  const RUNTIME_FUNCTION* functions = nullptr;
  size_t count = 0;
};

std::vector<CodeModule> CodeModules() {
  std::vector<HMODULE> handles(512);
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), handles.data(), DWORD(handles.size() * sizeof(HMODULE)), &needed))
    return {};
  handles.resize(std::min<size_t>(handles.size(), needed / sizeof(HMODULE)));
  std::vector<CodeModule> modules;
  for (HMODULE handle : handles) {
    MODULEINFO info{};
    if (!GetModuleInformation(GetCurrentProcess(), handle, &info, sizeof info)) continue;
    const auto base = reinterpret_cast<uint64_t>(info.lpBaseOfDll);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
      continue;
    const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
    modules.push_back({base, base + info.SizeOfImage, reinterpret_cast<const RUNTIME_FUNCTION*>(base + table.VirtualAddress),
                       table.VirtualAddress ? table.Size / sizeof(RUNTIME_FUNCTION) : 0});
  }
  return modules;
}

const RUNTIME_FUNCTION* FindFunction(const std::vector<CodeModule>& modules, uint64_t pc, uint64_t& base) {
  for (const CodeModule& module : modules) {
    if (pc < module.base || pc >= module.end) continue;
    base = module.base;
    const auto rva = static_cast<DWORD>(pc - module.base);
    const RUNTIME_FUNCTION* end = module.functions + module.count;
    const RUNTIME_FUNCTION* at = std::upper_bound(
        module.functions, end, rva, [](DWORD value, const RUNTIME_FUNCTION& f) { return value < f.BeginAddress; });
    if (at == module.functions) return nullptr;
    --at;
    return rva < at->EndAddress ? at : nullptr;
  }
  return nullptr;
}

constexpr size_t kMaxFrames = 100;

struct Frames {
  std::array<uintptr_t, kMaxFrames> address{};
  size_t count = 0;
};

// Unwinds frame by frame with the modules' unwind data; a function without any is a leaf
// whose return address lies at the stack pointer.
void Walk(CONTEXT& context, uint64_t stackLow, uint64_t stackHigh, const std::vector<CodeModule>& modules,
          Frames& frames) {
  uint64_t previousSp = 0;
  while (frames.count < kMaxFrames) {
    const uint64_t pc = context.Rip;
    if (pc == 0 || context.Rsp < stackLow || context.Rsp + 8 > stackHigh) break;
    if (frames.count > 0 && context.Rsp <= previousSp) break;
    frames.address[frames.count] = pc;
    previousSp = context.Rsp;
    uint64_t base = 0;
    // A return address may lie just past its function's last byte: look up the call.
    const uint64_t lookup = frames.count > 0 ? pc - 1 : pc;
    ++frames.count;
    if (const RUNTIME_FUNCTION* function = FindFunction(modules, lookup, base)) {
      void* handlerData = nullptr;
      DWORD64 establisherFrame = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, pc, const_cast<RUNTIME_FUNCTION*>(function), &context, &handlerData,
                       &establisherFrame, nullptr);
    } else {
      context.Rip = *reinterpret_cast<const uint64_t*>(context.Rsp);
      context.Rsp += 8;
    }
  }
}

struct ThreadBasicInformation {
  LONG exitStatus;
  void* tebBaseAddress;
  void* clientId[2];
  ULONG_PTR affinityMask;
  LONG priority;
  LONG basePriority;
};
using NtQueryInformationThreadFunction = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

// The stack range of a thread, from its thread environment block.
bool StackBounds(HANDLE thread, uint64_t& low, uint64_t& high) {
  static const auto query = reinterpret_cast<NtQueryInformationThreadFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  ThreadBasicInformation basic{};
  if (!query || query(thread, 0 /* ThreadBasicInformation */, &basic, sizeof basic, nullptr) < 0 ||
      !basic.tebBaseAddress)
    return false;
  const auto* tib = static_cast<const NT_TIB*>(basic.tebBaseAddress);
  low = reinterpret_cast<uint64_t>(tib->StackLimit);
  high = reinterpret_cast<uint64_t>(tib->StackBase);
  return low < high;
}

StackList ToStackList(const Frames& frames, const SYSTEMTIME& taken) {
  StackList list;
  list.taken = taken;
  list.addresses.assign(frames.address.begin(), frames.address.begin() + frames.count);
  return list;
}

// The thread's information block, by its self pointer at gs:0x30 on x64. (NtCurrentTeb() reads
// the same, but gcc 12 takes mingw's inline read for an out-of-bounds access and warns.)
const NT_TIB* CurrentThreadInformation() {
  const NT_TIB* tib;
  asm("movq %%gs:0x30, %0" : "=r"(tib));
  return tib;
}

__attribute__((noinline)) StackList TraceCurrentThread() {
  const std::vector<CodeModule> modules = CodeModules();
  SYSTEMTIME now;
  GetLocalTime(&now);
  CONTEXT context{};
  RtlCaptureContext(&context);
  const NT_TIB* tib = CurrentThreadInformation();
  Frames frames;
  Walk(context, reinterpret_cast<uint64_t>(tib->StackLimit), reinterpret_cast<uint64_t>(tib->StackBase), modules,
       frames);
  return ToStackList(frames, now);
}

}  // namespace

std::optional<StackList> TraceThreadStack(HANDLE thread, DWORD threadId) {
  if (threadId == GetCurrentThreadId()) return TraceCurrentThread();
  uint64_t low = 0, high = 0;
  if (!thread || !StackBounds(thread, low, high)) return std::nullopt;
  const std::vector<CodeModule> modules = CodeModules();
  SYSTEMTIME now;
  GetLocalTime(&now);
  Frames frames;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  if (SuspendThread(thread) == DWORD(-1)) return std::nullopt;
  bool haveContext = false;
  {
    // A fault in the walk abandons this frame: the thread is resumed before anything else.
    const FaultCleanup resume([](void* suspended) { ResumeThread(static_cast<HANDLE>(suspended)); }, thread);
    haveContext = GetThreadContext(thread, &context);
    if (haveContext) Walk(context, low, high, modules, frames);
  }
  ResumeThread(thread);
  if (!haveContext || frames.count == 0) return std::nullopt;
  return ToStackList(frames, now);
}

std::optional<StackList> TraceThreadStack(DWORD threadId) {
  if (threadId == GetCurrentThreadId()) return TraceCurrentThread();
  const UniqueHandle thread(
      OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, threadId));
  if (!thread) return std::nullopt;
  return TraceThreadStack(thread.Get(), threadId);
}

std::string StackListTimeText(const SYSTEMTIME& localTime) {
  char date[128] = "", time[128] = "";
  // In the program's code page (UTF-8), not the locale's: a time marker may be in any script.
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE | LOCALE_USE_CP_ACP, &localTime, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_USE_CP_ACP, &localTime, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

}  // namespace qv
