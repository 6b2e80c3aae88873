// Module uVersionInfo: a reader of an executable's version resource (VS_VERSIONINFO) that
// walks the resource once and keeps the texts of its string table under their names.
//
// The walk is portable and works on a byte range; only loading the bytes is the platform's
// job (the Windows loader in uVersionInfo_win.cpp, the PE file reader natively).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// One entry of a string table.
struct TVersionStringValue {
  std::string Value;      // ANSI text
  int32_t Language = 0;   // first four hexadecimal digits of the table's key
  int32_t CodePage = 0;   // digits five to eight
};

class TVersionInfo {
 public:
  using StringList = std::vector<std::pair<std::string, TVersionStringValue>>;

  // Reads resource number 1 of type RT_VERSION of an image already loaded: an HMODULE on
  // Windows, a PeImage* natively. The image stays the caller's. Raises
  // "Unable to load version info resource" when there is no such resource or it is empty.
  explicit TVersionInfo(void* module);
  // Loads the file as a data image first (EOSError when it cannot be loaded) and releases
  // it with the reader.
  explicit TVersionInfo(std::string_view fileName);
  // Reads resource bytes that are already in memory and stay the caller's (tests, fuzzing).
  explicit TVersionInfo(std::span<const uint8_t> resource);
  virtual ~TVersionInfo();

  TVersionInfo(const TVersionInfo&) = delete;
  TVersionInfo& operator=(const TVersionInfo&) = delete;

  // Walks the resource on the first call; true when the walk succeeded. Later calls give the
  // first walk's result.
  bool GetInfo();
  // The walk itself, raising the failure that GetInfo reports as false.
  void Walk();
  // The value of the first entry whose name equals key, letter case ignored (the system's
  // locale-aware comparison on Windows, ASCII letters natively). Raises "Key not found".
  void GetKeyValue(std::string_view key, std::string& value);

  const StringList& GetStrings() const { return Strings; }
  const std::vector<uint32_t>& GetTranslations() const { return Translations; }
  // Byte offset of the fixed file information within the resource, when the root has one.
  std::optional<size_t> GetFixedInfo() const { return FixedInfo; }
  bool OwnsModule() const { return OwnedModule != nullptr; }

 private:
  struct ModuleRelease {
    void operator()(void* module) const noexcept;
  };
  struct ResourceRelease {
    void operator()(void* resource) const noexcept;
  };

  class Walker;

  // Finds and takes the version resource of Module (platform).
  void LoadResourceBytes();
  // Key comparison of GetKeyValue (platform).
  static bool SameKey(std::string_view a, std::string_view b);

  void* Module = nullptr;
  // Set when the reader loaded Module itself. Declared before ResourceHandle so that the
  // resource is released before its image.
  std::unique_ptr<void, ModuleRelease> OwnedModule;
  std::span<const uint8_t> Data;
  StringList Strings;
  std::vector<uint32_t> Translations;
  std::optional<size_t> FixedInfo;
  std::unique_ptr<void, ResourceRelease> ResourceHandle;
  std::optional<bool> walkResult_;
};

}  // namespace qv
