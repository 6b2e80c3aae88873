// The contract of the one handle owner, with a fake handle whose releases are counted: every
// handle is given back exactly once, whichever way its owner lets go of it, and an empty
// value never is.
#include "platform/UniqueResource.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace qv::test {
namespace {

// Handles are ints with two empty values, as kernel handles have null and
// INVALID_HANDLE_VALUE.
constexpr int kNone = 0;
constexpr int kInvalid = -1;

std::vector<int> released;  // every Release, in order

struct CountingTraits {
  static int Empty() noexcept { return kNone; }
  static bool IsEmpty(int handle) noexcept { return handle == kNone || handle == kInvalid; }
  static void Release(int handle) noexcept { released.push_back(handle); }
};

using Owner = UniqueResource<int, CountingTraits>;

static_assert(!std::is_copy_constructible_v<Owner>);
static_assert(!std::is_copy_assignable_v<Owner>);
static_assert(std::is_nothrow_move_constructible_v<Owner>);
static_assert(std::is_nothrow_move_assignable_v<Owner>);
static_assert(!std::is_convertible_v<int, Owner>, "taking ownership is never implicit");
static_assert(!std::is_convertible_v<Owner, bool>, "operator bool is explicit");

class UniqueResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { released.clear(); }
};

TEST_F(UniqueResourceTest, ReleasesItsHandleOnceWhenDestroyed) {
  {
    const Owner owner(7);
    EXPECT_EQ(owner.Get(), 7);
    EXPECT_TRUE(owner);
    EXPECT_TRUE(released.empty()) << "released while still owned";
  }
  EXPECT_EQ(released, std::vector<int>{7});
}

TEST_F(UniqueResourceTest, ResetReleasesTheOldHandleOnceAndKeepsTheNewOne) {
  {
    Owner owner(7);
    owner.Reset(8);
    EXPECT_EQ(released, std::vector<int>{7});
    EXPECT_EQ(owner.Get(), 8);
    owner.Reset();
    EXPECT_EQ(released, (std::vector<int>{7, 8}));
    EXPECT_FALSE(owner);
    EXPECT_EQ(owner.Get(), kNone);
    owner.Reset();  // nothing left to give back
  }
  EXPECT_EQ(released, (std::vector<int>{7, 8}));
}

TEST_F(UniqueResourceTest, AMoveHandsTheHandleOnAndLeavesTheSourceEmpty) {
  {
    Owner source(7);
    Owner target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(source.Get(), kNone);
    EXPECT_EQ(target.Get(), 7);
    EXPECT_TRUE(released.empty());
  }
  EXPECT_EQ(released, std::vector<int>{7}) << "released by the target only";
}

TEST_F(UniqueResourceTest, MoveAssignmentReleasesTheHandleItReplacesOnce) {
  {
    Owner source(7);
    Owner target(8);
    target = std::move(source);
    EXPECT_EQ(released, std::vector<int>{8});
    EXPECT_EQ(target.Get(), 7);
    EXPECT_FALSE(source);

    Owner empty;
    target = std::move(empty);  // an empty owner moved over a held handle empties it
    EXPECT_EQ(released, (std::vector<int>{8, 7}));
    EXPECT_FALSE(target);
  }
  EXPECT_EQ(released, (std::vector<int>{8, 7}));
}

TEST_F(UniqueResourceTest, SelfMoveAssignmentKeepsTheHandle) {
  {
    Owner owner(7);
    Owner& alias = owner;  // through a reference, as a self-move happens in real code
    owner = std::move(alias);
    EXPECT_EQ(owner.Get(), 7);
    EXPECT_TRUE(released.empty());
  }
  EXPECT_EQ(released, std::vector<int>{7});
}

TEST_F(UniqueResourceTest, NeverReleasesAnEmptyValue) {
  for (const int empty : {kNone, kInvalid}) {
    SCOPED_TRACE(empty);
    released.clear();
    {
      Owner owner(empty);
      EXPECT_FALSE(owner);
      EXPECT_EQ(owner.Get(), empty);
      Owner target(std::move(owner));
      Owner over(empty);
      over = std::move(target);
      over.Reset(empty);
      over.Reset();
    }
    EXPECT_TRUE(released.empty()) << "released " << released.size() << " time(s)";
  }
  { const Owner owner; }
  EXPECT_TRUE(released.empty()) << "a default owner released something";
}

}  // namespace
}  // namespace qv::test
