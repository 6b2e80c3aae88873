// Exception tracking and hardware exceptions inside guarded callbacks, in this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "crash/ExceptionTracking_win.h"
#include "crash/HardwareExceptions_win.h"
#include "crash/ThreadList_win.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

// Maps an address anywhere inside a function to the start of that function through the image's
// unwind tables, so a recorded return or fault address can be compared with a known function.
// Gives 0 when no table entry covers the address.
uintptr_t FunctionStart(uintptr_t address) {
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(address, &imageBase, nullptr);
  return entry != nullptr ? imageBase + entry->BeginAddress : 0;
}

template <class F>
uintptr_t Start(F* function) {
  // Takes the function's own address through the same lookup, so both sides of a comparison are
  // found in the same way.
  return FunctionStart(reinterpret_cast<uintptr_t>(function));
}

// Inlining would merge the throw into the test body, and the first recorded address would then
// name the wrong function.
__attribute__((noinline)) void ThrowRuntimeError() { throw std::runtime_error("first"); }
__attribute__((noinline)) void ThrowLogicError() { throw std::logic_error("second"); }
// The outer volatile forces the pointer to be read at run time, so the compiler can't treat the
// null write as known and drop it; the inner one keeps the store itself.
volatile int* volatile nowhere = nullptr;
__attribute__((noinline)) void WriteThroughNull() { *nowhere = 1; }
// Recurses until the stack runs out; the array, read after the call, keeps each frame large.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  // True for each depth reached from 0, so only the fault ends the recursion. The read after the
  // call also prevents a tail call, which would use no further stack.
  if (depth >= 0) Recurse(depth + 1);
  return frame[0];
}

// Turns tracking and the hardware redirect on around each test and keeps what a guard reports to
// OnException in caught_.
class ExceptionTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    StartExceptionTracking();
    StartHardwareExceptionRedirect();
    TApplication::Instance().OnException = [this](std::exception_ptr error) { caught_ = error; };
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    TApplication::Instance().OnException = nullptr;
    StopHardwareExceptionRedirect();
    StopExceptionTracking();
  }
  // Rethrows the exception to learn its type, so error must not be null. An Exception gives
  // "class: message", a std::exception only its what() text. This raises again on the calling
  // thread, yet tests may read the stack list afterwards because rethrows leave it alone.
  static std::string MessageOf(std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // Tests that provoke several faults set this back to null in between, so an old exception can't
  // pass for a new one.
  std::exception_ptr caught_;
};

// The clock now, in whole milliseconds since 1601 (UTC), as a SYSTEMTIME can hold it.
uint64_t NowMilliseconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return ((uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) / 10000;
}

// A local time stamp of the list, in the same units.
uint64_t LocalStampMilliseconds(const SYSTEMTIME& local) {
  FILETIME localFile{}, utc{};
  EXPECT_TRUE(SystemTimeToFileTime(&local, &localFile));
  EXPECT_TRUE(LocalFileTimeToFileTime(&localFile, &utc));
  return ((uint64_t{utc.dwHighDateTime} << 32) | utc.dwLowDateTime) / 10000;
}

TEST_F(ExceptionTracking, ThrowRecordsItsStackFromTheThrowingFunction) {
  const uint64_t before = NowMilliseconds();
  try {
    ThrowRuntimeError();
  } catch (const std::exception&) {
  }
  const uint64_t after = NowMilliseconds();
  const auto list = LastExceptStackList(GetCurrentThreadId());
  ASSERT_TRUE(list.has_value());
  ASSERT_GE(list->addresses.size(), 2u);
  EXPECT_EQ(FunctionStart(list->addresses[0]), Start(&ThrowRuntimeError));
  EXPECT_EQ(LastExceptAddress(GetCurrentThreadId()), list->addresses[0]);
  // Taken at the throw: between the two readings of the clock, in whatever time zone.
  const uint64_t taken = LocalStampMilliseconds(list->taken);
  EXPECT_GE(taken, before);
  EXPECT_LE(taken, after);
}

TEST_F(ExceptionTracking, RethrowsKeepTheListOfTheRaise) {
  std::exception_ptr kept;
  try {
    try {
      ThrowRuntimeError();
    } catch (...) {
      // Kept beyond the handler so that both kinds of rethrow are tried: a bare throw, and
      // rethrow_exception later. Either one recording a new list would put another function first.
      kept = std::current_exception();
      throw;
    }
  } catch (...) {
  }
  try {
    std::rethrow_exception(kept);
  } catch (...) {
  }
  EXPECT_EQ(FunctionStart(LastExceptStackList(GetCurrentThreadId())->addresses[0]), Start(&ThrowRuntimeError));
}

TEST_F(ExceptionTracking, EachThreadKeepsItsOwnList) {
  try {
    ThrowRuntimeError();
  } catch (...) {
  }
  DWORD otherId = 0;
  std::thread other([&] {
    otherId = GetCurrentThreadId();
    try {
      ThrowLogicError();
    } catch (...) {
    }
  });
  // After the join otherId is safe to read, and the list of the finished thread must still be
  // found under its id.
  other.join();
  EXPECT_EQ(FunctionStart(LastExceptStackList(GetCurrentThreadId())->addresses[0]), Start(&ThrowRuntimeError));
  EXPECT_EQ(FunctionStart(LastExceptStackList(otherId)->addresses[0]), Start(&ThrowLogicError));
  EXPECT_FALSE(LastExceptStackList(0).has_value());
}

TEST_F(ExceptionTracking, StoppedTrackingRecordsNothingAndStartingTwiceRecordsOnce) {
  StartExceptionTracking();  // a second start changes nothing
  try {
    ThrowRuntimeError();
  } catch (...) {
  }
  StopExceptionTracking();
  StopExceptionTracking();
  try {
    ThrowLogicError();
  } catch (...) {
  }
  // Stopping keeps what was recorded earlier, so the first throw is still the one found after the
  // second.
  EXPECT_EQ(FunctionStart(LastExceptStackList(GetCurrentThreadId())->addresses[0]), Start(&ThrowRuntimeError));
}

TEST_F(ExceptionTracking, AccessViolationInAGuardedCallbackArrivesAsEAccessViolation) {
  for (int round = 0; round < 2; ++round) {  // the guard works again after a fault
    caught_ = nullptr;
    // The first argument is the result for a callback that fails: the fault skips the return of 0
    // and 7 comes back.
    const LRESULT result = GuardCallback(7, []() -> LRESULT {
      WriteThroughNull();
      return 0;
    });
    EXPECT_EQ(result, 7);
    ASSERT_TRUE(caught_);
    const std::string message = MessageOf(caught_);
    EXPECT_EQ(message.rfind("EAccessViolation: Access violation at address ", 0), 0u) << message;
    EXPECT_NE(message.find(". Write of address 0000000000000000"), std::string::npos) << message;
    const auto list = LastExceptStackList(GetCurrentThreadId());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(FunctionStart(list->addresses[0]), Start(&WriteThroughNull));  // the fault, not the rethrow
  }
}

TEST_F(ExceptionTracking, NestedGuardsAndOrdinaryExceptionsStillWork) {
  LRESULT inner = 0;
  const LRESULT outer = GuardCallback(1, [&]() -> LRESULT {
    // The inner guard takes the fault and returns 2, then the outer callback carries on until its
    // own throw makes the outer guard return 1.
    inner = GuardCallback(2, []() -> LRESULT {
      WriteThroughNull();
      return 0;
    });
    EXPECT_TRUE(caught_);
    caught_ = nullptr;
    ThrowLogicError();
    return 0;
  });
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(MessageOf(caught_), "second");
  EXPECT_EQ(GuardCallback(3, [] { return LRESULT{4}; }), 4);
}

void Count(void* counter) { ++*static_cast<int*>(counter); }

// Cleanups run exactly when a fault abandons the frames that registered them.
TEST_F(ExceptionTracking, FaultCleanupsRunOnlyForTheGuardTheFaultLeaves) {
  // Static, so that the lambdas can use them without a capture; reset because statics outlive one
  // run of the test.
  static int faulted = 0, ended = 0, outer = 0, unguarded = 0;
  faulted = ended = outer = unguarded = 0;
  GuardCallback(0, []() -> LRESULT {
    FaultCleanup cleanup(Count, &faulted);
    WriteThroughNull();
    return 0;
  });
  GuardCallback(0, []() -> LRESULT {
    FaultCleanup cleanup(Count, &ended);
    return 0;
  });
  GuardCallback(0, []() -> LRESULT {
    FaultCleanup cleanup(Count, &outer);
    try {
      // GuardedCall passes the fault to its caller as a C++ exception, unlike GuardCallback, which
      // reports it to OnException. The frame holding the cleanup handles it and is not abandoned,
      // so outer stays 0.
      GuardedCall([] { WriteThroughNull(); });  // an inner guard takes this fault
    } catch (const EAccessViolation&) {
    }
    return 0;
  });
  { FaultCleanup cleanup(Count, &unguarded); }
  EXPECT_EQ(faulted, 1);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(unguarded, 0);
}

// A fault while the thread list is walked leaves the list usable: its lock was released.
TEST_F(ExceptionTracking, FaultInsideTheLockedThreadListWalkReleasesTheLock) {
  // Manual-reset and initially unset: the worker stays blocked and registered, so the walk has an
  // entry on which to fault.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // On the heap: with the lock still held, the worker could never leave the list, and
  // joining it would hang the test instead of failing it.
  auto* worker = new TrackedThread(StartThread("waiter", "TWorker", [release] { WaitForSingleObject(release, INFINITE); }));
  GuardCallback(0, []() -> LRESULT {
    ThreadList::Instance().ForEachLocked([](const RegisteredThread&) { WriteThroughNull(); });
    return 0;
  });
  EXPECT_TRUE(caught_);
  // Asked on another thread: a lock still held would keep it waiting, not this test.
  HANDLE asker = CreateThread(
      nullptr, 0, [](void*) -> DWORD { return static_cast<DWORD>(ThreadList::Instance().Ids().size()); }, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(asker, 5000), WAIT_OBJECT_0) << "the thread list stayed locked";
  DWORD registered = 0;
  // The exit code carries the number of ids and is valid only once the wait has succeeded. It is 1
  // for the waiter alone, since the asker comes from plain CreateThread and is not registered.
  GetExitCodeThread(asker, &registered);
  EXPECT_EQ(registered, 1u);
  CloseHandle(asker);
  // Must come before the delete, whose join would otherwise wait forever. The event is closed last
  // because the worker waits on it.
  SetEvent(release);
  delete worker;  // joins it
  CloseHandle(release);
}

TEST_F(ExceptionTracking, StackOverflowInAGuardArrivesAsEStackOverflowEachTime) {
  // An overflow uses up the stack's guard page. The second round succeeds only if that page was
  // restored after the first; without it the process would end instead of reporting.
  for (int round = 0; round < 2; ++round) {
    caught_ = nullptr;
    GuardCallback(0, []() -> LRESULT {
      Recurse(0);
      return 0;
    });
    ASSERT_TRUE(caught_) << "round " << round;
    EXPECT_EQ(MessageOf(caught_).rfind("EStackOverflow: Stack overflow at address ", 0), 0u) << MessageOf(caught_);
    const auto list = LastExceptStackList(GetCurrentThreadId());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(FunctionStart(list->addresses[0]), Start(&Recurse));  // the faulting address alone
    EXPECT_EQ(list->addresses.size(), 1u);
  }
}

// The stack left below the caller's frame, down to the end of the thread's stack.
__attribute__((noinline)) size_t StackLeft() {
  MEMORY_BASIC_INFORMATION region;
  VirtualQuery(&region, &region, sizeof region);
  return reinterpret_cast<uintptr_t>(&region) - reinterpret_cast<uintptr_t>(region.AllocationBase);
}

// Uses the stack down to about `left` bytes above its end (page by page, as every function
// does), then runs `then` there.
template <class F>
__attribute__((noinline)) void WithStackLeft(size_t left, F then) {
  const size_t now = StackLeft();
  volatile char* room = static_cast<volatile char*>(alloca(now > left ? now - left : 1));
  room[0] = 0;
  then();
  room[0] = 1;  // keeps the room in use down to here
}

// How far a C++ throw had got when the stack ran out: two handlers around exception tracking's
// own, which sees every exception between them, tell the overflows inside its recording from
// the others. They touch nothing but these flags: an overflow leaves them little stack.
constexpr DWORD kGccThrow = 0x20474343;
enum ThrowStage : LONG { kNotDispatched, kRecording, kRecorded };
volatile LONG throwStage = kNotDispatched, stageAtOverflow = kNotDispatched;

LONG CALLBACK BeforeTracking(EXCEPTION_POINTERS* pointers) {
  if (pointers->ExceptionRecord->ExceptionCode == kGccThrow && throwStage == kNotDispatched) throwStage = kRecording;
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG CALLBACK AfterTracking(EXCEPTION_POINTERS* pointers) {
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  if (code == kGccThrow && throwStage == kRecording) throwStage = kRecorded;
  if (code == EXCEPTION_STACK_OVERFLOW) stageAtOverflow = throwStage;
  return EXCEPTION_CONTINUE_SEARCH;
}

// Throws with less and less stack left, from more than a throw needs down to where the stack
// runs out inside the recording of the throw's stack list: the overflow's redirect abandons
// the recording's frames, and the thread's next exception must be recorded all the same.
// Stops after a few overflows there, before the stack would run out ahead of the recording,
// in the system's dispatch, whose frames hold locks of their own.
TEST_F(ExceptionTracking, StackRunningOutWhileAThrowIsRecordedLeavesRecordingOnForTheNextOne) {
  const auto runsOut = [this](size_t left, auto then) {
    caught_ = nullptr;
    GuardCallback(0, [&]() -> LRESULT {
      WithStackLeft(left, then);
      return 0;
    });
    return caught_ != nullptr;
  };
  // Where the stack runs out once an overflow's redirect has put its guard page back, found by
  // halving: under Wine that is the thread's stack guarantee above the stack's end, not where
  // a thread's first overflow comes.
  ASSERT_TRUE(runsOut(0, [] {}));
  size_t enough = StackLeft() - 64 * 1024, tooLittle = 0;
  ASSERT_FALSE(runsOut(enough, [] {}));
  while (enough - tooLittle > 16) {
    const size_t middle = (enough + tooLittle) / 2;
    (runsOut(middle, [] {}) ? tooLittle : enough) = middle;
  }

  StopHardwareExceptionRedirect();  // the handlers around tracking's own go before the redirect
  struct AroundTracking {
    PVOID after = AddVectoredExceptionHandler(0, AfterTracking);
    PVOID before = (StartHardwareExceptionRedirect(), AddVectoredExceptionHandler(1, BeforeTracking));
    ~AroundTracking() {
      RemoveVectoredExceptionHandler(before);
      RemoveVectoredExceptionHandler(after);
    }
  } around;
  int insideRecording = 0;
  for (size_t left = enough + 32 * 1024; left > enough && insideRecording < 4; left -= 16) {
    throwStage = stageAtOverflow = kNotDispatched;
    if (!runsOut(left, [] {
          try {
            ThrowRuntimeError();
          } catch (const std::runtime_error&) {
          }
        }))
      continue;
    ASSERT_EQ(MessageOf(caught_).rfind("EStackOverflow: ", 0), 0u) << MessageOf(caught_);
    if (stageAtOverflow == kNotDispatched) break;  // ran out ahead of the recording
    if (stageAtOverflow == kRecording) ++insideRecording;
    try {
      ThrowLogicError();
    } catch (const std::logic_error&) {
    }
    const auto list = LastExceptStackList(GetCurrentThreadId());
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(FunctionStart(list->addresses[0]), Start(&ThrowLogicError))
        << "no record of the throw after the stack ran out " << (stageAtOverflow == kRecording ? "inside" : "after")
        << " the recording, " << left - enough << " bytes above where it runs out";
  }
  EXPECT_GT(insideRecording, 0) << "the stack never ran out inside the recording";
}

}  // namespace
}  // namespace qv
