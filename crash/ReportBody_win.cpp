// The technical report's body, block by block; each optional block is left out whole when
// its facility gives nothing.
#include "crash/ReportBody_win.h"

#include <optional>

#include "crash/ExceptionTracking_win.h"
#include "crash/ModuleList_win.h"
#include "crash/ReportFormat.h"
#include "crash/StackTrace_win.h"
#include "crash/SymbolSource_win.h"
#include "crash/SystemInfo_win.h"
#include "crash/ThreadList_win.h"
#include "crash/UnitVersioning_win.h"

namespace qv {
namespace {

// Writes each block straight into the caller's vector. A block that may be missing gets its data
// before it adds a heading, so a missing source leaves neither heading nor delimiter behind. Both
// references must outlive the writer.
class BodyWriter {
 public:
  BodyWriter(const ReportContext& context, std::vector<std::string>& lines) : context_(context), lines_(lines) {}

  void ThreadIds() {
    Add(FormatText("Main thread ID = %d", {uint64_t(context_.mainThreadId)}));
    Add(FormatText("Exception thread ID = %d", {uint64_t(context_.exceptionThreadId)}));
    Add(context_.delimiter);
  }

  void ExceptionStack() {
    if (context_.exceptionStack) StackBlock("Exception stack", *context_.exceptionStack);
  }

  // If the report is built on the main thread itself, TraceThreadStack walks the running stack,
  // and the entries then include the report code. Otherwise the thread is opened by its id and
  // suspended for the walk.
  void MainThreadStack() {
    if (auto list = TraceThreadStack(context_.mainThreadId)) StackBlock("Call stack for main thread", *list);
  }

  void OtherThreads() {
    ThreadList::Instance().ForEachLocked([&](const RegisteredThread& thread) {
      // The exception thread is left out here because ExceptionStack covers it with the recorded
      // list. The return ends this callback only, so the remaining threads are still visited.
      if (thread.id == context_.exceptionThreadId) return;
      auto list = TraceThreadStack(thread.handle, thread.id);
      if (!list) return;
      // TraceThreadStack has resumed the thread by now. Symbol lookup and text building allocate,
      // which could block forever on a heap lock held by a suspended thread.
      StackBlock(FormatText("Call stack for thread %d %s \"%s\"",
                            {uint64_t(thread.id), ThreadInfoText(thread.id, thread.className, thread.name), thread.name}),
                 *list);
    });
  }

  void System() {
    Add(FormatSystemLine(ReadSystemInfo()));
    Add(FormatProcessorLine(ReadProcessorInfo()));
    const MemoryStatus memory = ReadMemoryStatus();
    Add(FormatMemoryLine(memory.totalPhysical, memory.freePhysical));
    const DisplayInfo display = ReadDisplayInfo();
    Add(FormatDisplayLine(display.width, display.height, display.bitsPerPixel));
    Add(context_.delimiter);
  }

  void Modules() {
    std::optional<std::vector<ModuleEntry>> modules = LoadedModulesList();
    if (!modules) return;
    // Runs before the heading is added, so an exception from here leaves no heading without
    // entries.
    const std::vector<UnitVersioningModule> unitModules = LoadUnitVersioningModules(*modules);
    Add("List of loaded modules:");
    SortModulesByAddress(*modules);
    for (const ModuleEntry& entry : *modules) {
      // Both calls go to the module's file on disk. If one finds nothing, its field stays empty
      // and the module is listed all the same.
      ModuleReport module{entry.base, entry.path, PreferredLoadAddress(entry.path), ReadFileVersion(entry.path), {}};
      // Matching is by load address, and more than one unit versioning module may match, so the
      // loop does not stop at the first.
      for (const UnitVersioningModule& unitModule : unitModules)
        if (unitModule.instance == entry.base) module.unitModules.push_back(unitModule.units);
      AppendModuleLines(module, lines_);
    }
    Add(context_.delimiter);
  }

  void ActiveControls() {
    if (context_.focusedChain.empty()) return;
    Add("Active Controls hierarchy:");
    for (const ControlInfo& control : context_.focusedChain)
      Add(FormatText("%s \"%s\"", {control.className, control.name}));
    Add(context_.delimiter);
  }

 private:
  void Add(std::string line) { lines_.push_back(std::move(line)); }

  // The time shown is when the list was taken, which for the exception stack is earlier than the
  // writing of the report. Addresses become text only here, one line for each.
  void StackBlock(const std::string& heading, const StackList& list) {
    Add(heading);
    Add(FormatText("Stack list, generated %s", {StackListTimeText(list.taken)}));
    for (uintptr_t address : list.addresses) Add(symbols_.StackEntryText(address));
    Add(context_.delimiter);
  }

  const ReportContext& context_;
  std::vector<std::string>& lines_;
  SymbolSource symbols_;
};

}  // namespace

// The order of these calls is the order of the blocks in the report.
void CreateReportBody(const ReportContext& context, std::vector<std::string>& lines) {
  BodyWriter body(context, lines);
  body.ThreadIds();
  body.ExceptionStack();
  body.MainThreadStack();
  body.OtherThreads();
  body.System();
  body.Modules();
  body.ActiveControls();
}

}  // namespace qv
