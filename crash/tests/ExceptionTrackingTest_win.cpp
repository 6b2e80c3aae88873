// Exception tracking and hardware exceptions inside guarded callbacks, in this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "crash/ExceptionTracking_win.h"
#include "crash/HardwareExceptions_win.h"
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

TEST_F(ExceptionTracking, ThrowRecordsItsStackFromTheThrowingFunction) {
  SYSTEMTIME before;
  GetLocalTime(&before);
  try {
    ThrowRuntimeError();
  } catch (const std::exception&) {
  }
  const auto list = LastExceptStackList(GetCurrentThreadId());
  ASSERT_TRUE(list.has_value());
  ASSERT_GE(list->addresses.size(), 2u);
  EXPECT_EQ(FunctionStart(list->addresses[0]), Start(&ThrowRuntimeError));
  EXPECT_EQ(LastExceptAddress(GetCurrentThreadId()), list->addresses[0]);
  EXPECT_EQ(list->taken.wYear, before.wYear);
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

}  // namespace
}  // namespace qv
