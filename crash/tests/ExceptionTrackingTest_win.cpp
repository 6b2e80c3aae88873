// Exception tracking and hardware exceptions inside guarded callbacks, in this process.
#include <windows.h>

#include <gtest/gtest.h>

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

uintptr_t FunctionStart(uintptr_t address) {
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(address, &imageBase, nullptr);
  return entry != nullptr ? imageBase + entry->BeginAddress : 0;
}

template <class F>
uintptr_t Start(F* function) {
  return FunctionStart(reinterpret_cast<uintptr_t>(function));
}

__attribute__((noinline)) void ThrowRuntimeError() { throw std::runtime_error("first"); }
__attribute__((noinline)) void ThrowLogicError() { throw std::logic_error("second"); }
volatile int* volatile nowhere = nullptr;
__attribute__((noinline)) void WriteThroughNull() { *nowhere = 1; }
// Recurses until the stack runs out; the array, read after the call, keeps each frame large.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= 0) Recurse(depth + 1);
  return frame[0];
}

class ExceptionTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    StartExceptionTracking();
    StartHardwareExceptionRedirect();
    TApplication::Instance().OnException = [this](std::exception_ptr error) { caught_ = error; };
  }
  void TearDown() override {
    TApplication::Instance().OnException = nullptr;
    StopHardwareExceptionRedirect();
    StopExceptionTracking();
  }
  static std::string MessageOf(std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    } catch (const std::exception& e) {
      return e.what();
    }
  }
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
  EXPECT_EQ(FunctionStart(LastExceptStackList(GetCurrentThreadId())->addresses[0]), Start(&ThrowRuntimeError));
}

TEST_F(ExceptionTracking, AccessViolationInAGuardedCallbackArrivesAsEAccessViolation) {
  for (int round = 0; round < 2; ++round) {  // the guard works again after a fault
    caught_ = nullptr;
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
  GetExitCodeThread(asker, &registered);
  EXPECT_EQ(registered, 1u);
  CloseHandle(asker);
  SetEvent(release);
  delete worker;  // joins it
  CloseHandle(release);
}

TEST_F(ExceptionTracking, StackOverflowInAGuardArrivesAsEStackOverflowEachTime) {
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

}  // namespace
}  // namespace qv
