// The portable reader of a PE file's resources, on fixture programs and damaged copies.
#include <gtest/gtest.h>

#include <algorithm>

#include "assoc/PeResource.h"
#include "assoc/tests/VersionInfoFixtures.h"

namespace qv {
namespace {

using test::ReadFixtureBytes;
using test::VersionFixture;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(PeResource, FindsTheVersionResourceOfAProgram) {
  const std::vector<uint8_t> file = ReadFixtureBytes(VersionFixture("no_fixed_info.exe"));
  ASSERT_TRUE(IsPeImage(file));
  const std::span<const uint8_t> resource = FindPeResource(file, 16, 1);
  ASSERT_EQ(resource.size(), 164u);  // the root's wLength in no_fixed_info.rc
  EXPECT_EQ(resource[0] | resource[1] << 8, 164);
  EXPECT_TRUE(FindPeResource(file, 16, 2).empty());
  EXPECT_TRUE(FindPeResource(file, 24, 1).empty());
  EXPECT_TRUE(FindPeResource(ReadFixtureBytes(VersionFixture("no_version.exe")), 16, 1).empty());
}

TEST(PeResource, OtherFilesAreNoImages) {
  const std::vector<uint8_t> text = ReadFixtureBytes(VersionFixture("not_a_program.exe"));
  const std::vector<uint8_t> mzOnly = {'M', 'Z', 0, 0};
  std::vector<uint8_t> farHeader = ReadFixtureBytes(VersionFixture("no_version.exe"));
  farHeader[0x3C] = 0xF0, farHeader[0x3D] = 0xFF, farHeader[0x3E] = 0xFF, farHeader[0x3F] = 0xFF;
  for (const std::vector<uint8_t>* bytes : std::initializer_list<const std::vector<uint8_t>*>{&text, &mzOnly, &farHeader}) {
    EXPECT_FALSE(IsPeImage(*bytes));
    EXPECT_TRUE(FindPeResource(*bytes, 16, 1).empty());
  }
  EXPECT_FALSE(IsPeImage({}));
}

// Cut anywhere, a program gives either no resource or exactly its whole resource.
TEST(PeResource, TruncatedFilesGiveTheWholeResourceOrNone) {
  const std::vector<uint8_t> file = ReadFixtureBytes(VersionFixture("description.exe"));
  const std::span<const uint8_t> whole = FindPeResource(file, 16, 1);
  ASSERT_FALSE(whole.empty());
  for (size_t size = 0; size < file.size(); size += 7) {
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(size));
    const std::span<const uint8_t> found = FindPeResource(cut, 16, 1);
    if (!found.empty()) {
      ASSERT_TRUE(std::equal(found.begin(), found.end(), whole.begin(), whole.end())) << size;
    }
  }
}

// A data entry whose size runs past its section gives no resource rather than bytes beyond.
TEST(PeResource, ResourceSizePastItsSectionGivesNone) {
  std::vector<uint8_t> file = ReadFixtureBytes(VersionFixture("description.exe"));
  const std::span<const uint8_t> resource = FindPeResource(file, 16, 1);
  ASSERT_FALSE(resource.empty());
  // The data entry holds the resource's address and then its size: find the size field.
  const uint32_t size = static_cast<uint32_t>(resource.size());
  size_t patched = 0;
  for (size_t at = 4; at + 4 <= file.size(); at += 4) {
    if (U32(file, at) == size && U32(file, at + 4) == 0 && U32(file, at + 8) == 0) {
      file[at + 2] = 0x01;  // 64 KiB more
      ++patched;
      break;
    }
  }
  ASSERT_EQ(patched, 1u);
  EXPECT_TRUE(FindPeResource(file, 16, 1).empty());
}

}  // namespace
}  // namespace qv
