// The report body of this very process, under the real loader: its own packed debug data,
// threads started through the thread list, a relocated DLL and the system's modules.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "crash/ExceptionTracking_win.h"
#include "crash/ReportBody_win.h"
#include "crash/ReportFormat.h"
#include "crash/StackTrace_win.h"
#include "crash/SymbolSource_win.h"
#include "crash/ThreadList_win.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

// The match in Blocks is exact, so a separator of 77 or 79 dashes would count as an ordinary line
// of its block.
const std::string kDelimiter(78, '-');

// gtest's own regular expressions on Windows know no groups or counts: std::regex instead.
MATCHER_P(RegexMatch, pattern, "matches " + std::string(pattern)) {
  // std::regex_match has to consume the whole text, so a pattern describes a complete line, not a
  // part of it.
  return std::regex_match(std::string(arg), std::regex(std::string(pattern)));
}
// Has to equal the image base that report_test_dll.dll is linked at. The module test also expects
// it as text, "<3A0000000>", so the two change together.
constexpr uint64_t kDllPreferredBase = 0x3A0000000;
// Takes "(00001A2B){some.exe} [140002A2B]" with or without text after it. The counts are minimums
// because a 64-bit address can need more than eight digits.
const std::regex kStackEntry(R"(\([0-9A-F]{8,}\)\{[^}]*\} \[[0-9A-F]{8,}\]( .+)?)");
const std::regex kStackTime(R"(Stack list, generated \S.* \S.*)");

// Callers append the DLL's file name directly, so the result has to keep its trailing separator.
std::string ExeFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  return ExtractFilePath(path);
}

// Used as a key into the module lines, so it has to be spelled exactly as the report prints the
// program's path.
std::string ExePath() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// Lines of the report between delimiters; each block without its delimiter.
std::vector<std::vector<std::string>> Blocks(const std::vector<std::string>& lines) {
  // Starts with one open block, and a delimiter opens the next. For the lines a, delimiter, b,
  // delimiter this gives {a}, {b}, {}; the empty last one proves that the report was closed, and
  // it is dropped below.
  std::vector<std::vector<std::string>> blocks(1);
  for (const std::string& line : lines) {
    if (line == kDelimiter)
      blocks.emplace_back();
    else
      blocks.back().push_back(line);
  }
  EXPECT_TRUE(blocks.back().empty()) << "the report ends with a delimiter";
  // Runs even if the expectation above failed, so the lines of an unclosed last block are not in
  // the result.
  blocks.pop_back();
  return blocks;
}

// The result points into the caller's blocks and is valid only while they live unchanged. The
// heading has to equal the block's first line in full; null means that no block has it.
const std::vector<std::string>* FindBlock(const std::vector<std::vector<std::string>>& blocks,
                                          const std::string& heading) {
  for (const auto& block : blocks)
    if (!block.empty() && block[0] == heading) return &block;
  return nullptr;
}

// Checks a stack block's layout and gives its entry lines.
std::vector<std::string> StackEntries(const std::vector<std::string>& block) {
  // Three lines are the heading, the time line and at least one entry. ASSERT_GE is not possible
  // in a function that returns a value, hence the separate check that guards block[1].
  EXPECT_GE(block.size(), 3u);
  if (block.size() < 2) return {};
  EXPECT_TRUE(std::regex_match(block[1], kStackTime)) << block[1];
  std::vector<std::string> entries(block.begin() + 2, block.end());
  for (const std::string& entry : entries) EXPECT_TRUE(std::regex_match(entry, kStackEntry)) << entry;
  return entries;
}

// A line that names the procedure with line information from our own source file.
::testing::Matcher<const std::vector<std::string>&> NamesWithLine(const std::string& module, const std::string& unit,
                                                                   const std::string& procedure) {
  return ::testing::Contains(RegexMatch(R"(\([0-9A-F]{8}\)\{)" + module + R"(\} \[[0-9A-F]{8,}\] )" + unit +
                                                     R"(\.[^"]*)" + procedure + R"( \(Line [0-9]+, ")" + unit +
                                                     R"(\.cpp"( \+ -?[0-9]+)?\) [+-] \$[0-9A-F]+)"));
}

// Inlined into the test, this function would have no frame of its own, and the stack checks look
// for its name.
__attribute__((noinline)) void ThrowFromReportTest() { throw std::runtime_error("report test"); }
__attribute__((noinline)) void ThrowAfterTheCatch() { throw std::logic_error("in between"); }

// Kept out of line because the main thread's block is expected to name it as the caller of the
// report code.
__attribute__((noinline)) std::vector<std::string> CollectBody(const ReportContext& context) {
  std::vector<std::string> lines;
  CreateReportBody(context, lines);
  return lines;
}

// A manual-reset event owned for the test.
class Event {
 public:
  // Manual reset matters for the shared release event: one Set lets both workers through, where an
  // auto-reset event would wake a single one.
  Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  HANDLE Get() const { return handle_.Get(); }
  void Set() { SetEvent(handle_.Get()); }
  // The wait is bounded to ten seconds, so a lost signal cannot hang the run. It also means that a
  // worker stays inside WorkerWaits for at most that long, and a report has to be taken within
  // that time.
  void Wait() { WaitForSingleObject(handle_.Get(), 10000); }

 private:
  UniqueHandle handle_;
};

__attribute__((noinline)) void WorkerWaits(Event& ready, Event& release) {
  // Signalled from inside this frame, so once SetUp has seen the event, WorkerWaits is already on
  // the worker's stack.
  ready.Set();
  release.Wait();
  ready.Set();  // no tail call: this frame stays on the stack while it waits
}

// Two workers of the thread list, waiting inside WorkerWaits until the fixture ends.
class ReportBody : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha", "beta"}) {
      // The events are held by pointer because the vector may move its elements when the second
      // one is added, while the first worker already uses its event.
      auto& ready = ready_.emplace_back(std::make_unique<Event>());
      // The init capture binds to the Event itself; a reference to the vector's element could
      // dangle after the next emplace_back.
      workers_.push_back(StartThread(name, "TReportWorker", [&ready = *ready, this] { WorkerWaits(ready, release_); }));
    }
    for (auto& ready : ready_) ready->Wait();
  }
  void TearDown() override {
    // Releases the workers before their handles are dropped, so that they can run to their end.
    release_.Set();
    workers_.clear();
  }
  // Presents the calling thread as both the main and the exception thread. The exception stack is
  // copied at this call, so call it after the catch under test and before anything else throws.
  ReportContext OnThisThread() const {
    ReportContext context;
    context.mainThreadId = context.exceptionThreadId = GetCurrentThreadId();
    context.exceptionStack = LastExceptStackList(GetCurrentThreadId());
    return context;
  }
  std::string WorkerHeading(size_t index, const char* name) const {
    const DWORD id = workers_[index].Id();
    // The id appears twice, in decimal and as eight hexadecimal digits, and so does the name: id
    // 4660 for alpha gives Call stack for thread 4660 00001234 [TReportWorker] "alpha" "alpha".
    return FormatText("Call stack for thread %d %.8x [TReportWorker] \"%s\" \"%s\"",
                      {uint64_t(id), uint64_t(id), std::string(name), std::string(name)});
  }

  Event release_;
  std::vector<std::unique_ptr<Event>> ready_;
  // Declared after the events and therefore destroyed before them, since the threads hold
  // references to both.
  std::vector<TrackedThread> workers_;
};

TEST_F(ReportBody, HoldsEachBlockInOrderWithItsLineFormats) {
  // Has to run before the throw, or there is no recorded stack for OnThisThread to pick up.
  StartExceptionTracking();
  try {
    ThrowFromReportTest();
  } catch (const std::runtime_error&) {
  }
  const ReportContext context = OnThisThread();
  const auto blocks = Blocks(CollectBody(context));
  // Fatal on a mismatch, because the checks below index the blocks by position.
  ASSERT_EQ(blocks.size(), 7u);  // ids, exception stack, main thread, two workers, system, modules
  const std::string id = std::to_string(context.mainThreadId);
  EXPECT_EQ(blocks[0], (std::vector<std::string>{"Main thread ID = " + id, "Exception thread ID = " + id}));

  ASSERT_EQ(blocks[1][0], "Exception stack");
  // The function has already been unwound by now, so its name can come only from the stack
  // recorded at the throw.
  EXPECT_THAT(StackEntries(blocks[1]), NamesWithLine("qv_report_tests.exe", "ReportBodyTest_win", "ThrowFromReportTest"));

  ASSERT_EQ(blocks[2][0], "Call stack for main thread");
  // Where the main thread is now: inside the report code, called from this test.
  EXPECT_THAT(StackEntries(blocks[2]), NamesWithLine("qv_report_tests.exe", "ReportBodyTest_win", "CollectBody"));

  // Workers follow in the order they were started: alpha in blocks[3], beta in blocks[4].
  for (size_t i = 0; i < 2; ++i) {
    const auto& block = blocks[3 + i];
    EXPECT_EQ(block[0], WorkerHeading(i, i == 0 ? "alpha" : "beta"));
    EXPECT_THAT(StackEntries(block), NamesWithLine("qv_report_tests.exe", "ReportBodyTest_win", "WorkerWaits"));
  }

  const auto& system = blocks[5];
  ASSERT_EQ(system.size(), 4u);
  EXPECT_THAT(system[0], RegexMatch(R"(System   : Windows.* .+, Version: [0-9]+\.[0-9]+, Build: [0-9A-F]+, ".*")"));
  // The clock has to end in one of the listed digit pairs: 2400 and 3333 pass, 2411 does not. The
  // feature names are optional but have a fixed order.
  EXPECT_THAT(system[1], RegexMatch(
                             R"(Processor: \S.*, .*, ([1-9][0-9]*(00|20|33|50|60|66|80|90)|0|20|33|50|60|66|80|90) MHz( \[FDIV Bug\])?( MMXex)?( MMX)?( SSE)?( SSE2)?( SSE3)?( SSSE3)?( SSE41)?( SSE42)?( SSE4A)?( SSE5)?( 3DNow!ex)?( 3DNow!)? 64 bits( DEP)?)"));
  EXPECT_THAT(system[2], RegexMatch(R"(Memory: [1-9][0-9]*; free [0-9]+)"));
  EXPECT_THAT(system[3], RegexMatch(R"(Display  : [0-9]+x[0-9]+ pixels, [0-9]+ bpp)"));

  EXPECT_EQ(blocks[6][0], "List of loaded modules:");  // and no control block after it
}

TEST_F(ReportBody, ModuleBlockListsModulesAscendingWithVersionsAndUnitRecords) {
  // Occupy the DLL's preferred base, so that the loader has to relocate it.
  void* occupied = VirtualAlloc(reinterpret_cast<void*>(kDllPreferredBase), 0x10000, MEM_RESERVE, PAGE_NOACCESS);
  // Without exactly this address the DLL could still load at its preferred base, and the
  // relocation checks would test nothing.
  ASSERT_EQ(occupied, reinterpret_cast<void*>(kDllPreferredBase));
  HMODULE dll = LoadLibraryA((ExeFolder() + "report_test_dll.dll").c_str());
  ASSERT_NE(dll, nullptr);
  ASSERT_NE(reinterpret_cast<uint64_t>(dll), kDllPreferredBase);

  // The report is taken while the DLL is loaded; after FreeLibrary it would no longer be among the
  // modules.
  const auto blocks = Blocks(CollectBody(OnThisThread()));
  FreeLibrary(dll);
  VirtualFree(occupied, 0, MEM_RELEASE);
  const auto* modules = FindBlock(blocks, "List of loaded modules:");
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(&blocks.back(), modules);

  const std::regex moduleLine(R"(\[([0-9A-F]{8,})\] (.+))");
  uint64_t previousBase = 0;
  std::map<std::string, std::vector<std::string>> linesOf;  // module path -> its lines
  std::string current;
  for (size_t i = 1; i < modules->size(); ++i) {
    std::smatch match;
    const std::string& line = (*modules)[i];
    if (std::regex_match(line, match, moduleLine)) {
      const uint64_t base = std::stoull(match[1], nullptr, 16);
      // Strictly greater, so a module listed twice fails as well as one out of order.
      EXPECT_GT(base, previousBase) << line;
      previousBase = base;
      current = match[2];
      continue;
    }
    // A detail line belongs to the module line above it, so one that comes before the first module
    // has no owner.
    ASSERT_FALSE(current.empty()) << line;
    linesOf[current].push_back(line);
  }

  // If the path is absent, operator[] creates an empty entry, and the exact four-line comparison
  // then fails.
  EXPECT_THAT(linesOf[ExePath()],
              ::testing::ElementsAre("           3.1.4.15 - 3.1.4.15 test", "           Report body test program",
                                     "           Unit versioning information:",
                                     RegexMatch(R"(             crash/tests/ ReportBodyTest_win\.cpp [0-9a-f]+ [0-9]{4}-[0-9]{2}-[0-9]{2})")));
  const std::string dllPath = ExeFolder() + "report_test_dll.dll";
  ASSERT_TRUE(linesOf.count(dllPath)) << dllPath;
  EXPECT_THAT(linesOf[dllPath],
              ::testing::ElementsAre("<3A0000000> (no module version info)", "           Unit versioning information:",
                                     RegexMatch(R"(             crash/tests/ ReportTestDll_win\.cpp [0-9a-f]+ [0-9]{4}-[0-9]{2}-[0-9]{2})")));
  // A system DLL loaded where it wants to be, with its version resource.
  char kernel32[MAX_PATH] = "";
  GetModuleFileNameA(GetModuleHandleA("kernel32.dll"), kernel32, sizeof kernel32);
  ASSERT_FALSE(linesOf[kernel32].empty());
  // Eleven spaces fill the width that "<3A0000000>" takes for the relocated DLL, so this also
  // checks that no preferred base is printed.
  EXPECT_THAT(linesOf[kernel32][0], RegexMatch(R"( {11}[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+ - .*)"));
}

// The exception stack is the one taken when the exception was caught: a throw and catch
// before the report is built does not replace it.
TEST_F(ReportBody, ExceptionStackIsTheOneTakenWhenCaught) {
  StartExceptionTracking();
  try {
    ThrowFromReportTest();
  } catch (const std::runtime_error&) {
  }
  // Taken between the two throws: the context already holds the first stack when the second
  // exception is raised.
  const ReportContext context = OnThisThread();
  try {
    ThrowAfterTheCatch();
  } catch (const std::logic_error&) {
  }
  const auto blocks = Blocks(CollectBody(context));
  const auto* block = FindBlock(blocks, "Exception stack");
  ASSERT_NE(block, nullptr);
  EXPECT_THAT(StackEntries(*block), NamesWithLine("qv_report_tests.exe", "ReportBodyTest_win", "ThrowFromReportTest"));
}

TEST_F(ReportBody, ExceptionOnAWorkerLeavesThatWorkerOutOfTheThreadBlocks) {
  ReportContext context = OnThisThread();
  // The worker takes the role of the exception thread, while the main thread stays the one running
  // the test.
  context.exceptionThreadId = workers_[0].Id();
  context.exceptionStack = LastExceptStackList(workers_[0].Id());
  const auto blocks = Blocks(CollectBody(context));
  EXPECT_EQ(blocks[0][1], "Exception thread ID = " + std::to_string(workers_[0].Id()));
  EXPECT_EQ(FindBlock(blocks, "Exception stack"), nullptr);  // nothing was raised there
  EXPECT_EQ(FindBlock(blocks, WorkerHeading(0, "alpha")), nullptr);
  EXPECT_NE(FindBlock(blocks, WorkerHeading(1, "beta")), nullptr);
}

TEST_F(ReportBody, ReportFromAnotherThreadTracesTheSuspendedMainThread) {
  const ReportContext context = OnThisThread();
  std::vector<std::string> lines;
  // The worker builds the report while this thread waits inside Join.
  StartThread("reporter", "TReportWorker", [&] { lines = CollectBody(context); }).Join();
  const auto blocks = Blocks(lines);
  const auto* main = FindBlock(blocks, "Call stack for main thread");
  ASSERT_NE(main, nullptr);
  // The expected name is the class that gtest generates from the fixture and test names, so
  // renaming this test means changing the string too.
  EXPECT_THAT(StackEntries(*main),
              NamesWithLine("qv_report_tests.exe", "ReportBodyTest_win",
                            "ReportBody_ReportFromAnotherThreadTracesTheSuspendedMainThread_Test::TestBody"));
  EXPECT_NE(FindBlock(blocks, WorkerHeading(0, "alpha")), nullptr);
  EXPECT_NE(FindBlock(blocks, WorkerHeading(1, "beta")), nullptr);
}

TEST_F(ReportBody, FocusedControlChainIsTheLastBlock) {
  ReportContext context = OnThisThread();
  // The chain is printed in the order given, and an unnamed control still gets its line, with
  // empty quotes.
  context.focusedChain = {{"TButton", "OkBtn"}, {"TPanel", ""}, {"TExceptionDialogMail", "ExceptionDialogMail"}};
  const auto blocks = Blocks(CollectBody(context));
  EXPECT_EQ(blocks.back(), (std::vector<std::string>{"Active Controls hierarchy:", "TButton \"OkBtn\"", "TPanel \"\"",
                                                     "TExceptionDialogMail \"ExceptionDialogMail\""}));
}

struct DllCallContext {
  std::vector<std::string> lines;
};

int TraceInsideDll(void* parameter) {
  auto& context = *static_cast<DllCallContext*>(parameter);
  SymbolSource symbols;
  const std::optional<StackList> stack = TraceThreadStack(GetCurrentThreadId());
  // Turned into text while the DLL is still loaded; the test unloads it before it looks at the
  // lines.
  for (uintptr_t address : stack->addresses) context.lines.push_back(symbols.StackEntryText(address));
  return 1;
}

TEST(StackEntries, FrameOfARelocatedDllResolvesFromItsOwnPackedData) {
  void* occupied = VirtualAlloc(reinterpret_cast<void*>(kDllPreferredBase), 0x10000, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(occupied, nullptr);
  HMODULE dll = LoadLibraryA((ExeFolder() + "report_test_dll.dll").c_str());
  ASSERT_NE(dll, nullptr);
  using Call = int (*)(int (*)(void*), void*);
  auto call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(dll, "CallFromReportTestDll")));
  ASSERT_NE(call, nullptr);
  DllCallContext context;
  call(&TraceInsideDll, &context);
  // Kept as a plain number, because the handle is no longer valid once the library is freed.
  const auto base = reinterpret_cast<uint64_t>(dll);
  FreeLibrary(dll);
  VirtualFree(occupied, 0, MEM_RELEASE);

  EXPECT_THAT(context.lines, NamesWithLine("report_test_dll.dll", "ReportTestDll_win", "CallFromReportTestDll"));
  EXPECT_THAT(context.lines, NamesWithLine("qv_report_tests.exe", "ReportBodyTest_win", "TraceInsideDll"));
  // The module-relative address counts from the relocated base.
  for (const std::string& line : context.lines) {
    if (line.find("CallFromReportTestDll") == std::string::npos) continue;
    // Skips the opening parenthesis and reads the eight digits. The absolute address below is read
    // from after the bracket, where stoull stops at the closing one. With the base at 180000000,
    // address 180001234 has to show 00000234.
    const uint64_t relative = std::stoull(line.substr(1, 8), nullptr, 16);
    const uint64_t address = std::stoull(line.substr(line.find('[') + 1), nullptr, 16);
    EXPECT_EQ(address - base - 0x1000, relative) << line;
  }
}

TEST(ThreadList, RegistersAStartedThreadUntilItEnds) {
  // Declared outside the inner scope so that it outlives the thread waiting on it.
  Event release;
  DWORD id = 0;
  {
    TrackedThread worker = StartThread("gamma", "TListWorker", [&] { release.Wait(); });
    id = worker.Id();
    // Registered as soon as StartThread returns, before the thread has run.
    EXPECT_THAT(ThreadList::Instance().Ids(), ::testing::Contains(id));
    std::string info;
    ThreadList::Instance().ForEachLocked([&](const RegisteredThread& t) {
      if (t.id == id) info = ThreadInfoText(t.id, t.className, t.name);
    });
    EXPECT_EQ(info, FormatText("%.8x [TListWorker] \"gamma\"", {uint64_t(id)}));
    // Has to come before the scope ends: the worker is blocked on this event, and its entry is
    // expected to be gone once the TrackedThread is destroyed.
    release.Set();
  }
  EXPECT_THAT(ThreadList::Instance().Ids(), ::testing::Not(::testing::Contains(id)));
}

}  // namespace
}  // namespace qv
