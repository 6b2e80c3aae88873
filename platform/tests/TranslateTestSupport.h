// Helpers of the translation tests: files of the build folder and scratch catalogue folders.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "platform/Translate.h"

namespace qv::test {

// A file of the build folder (where the test programs and locale/ lie), named with "/".
inline std::string BuildFolderFile(std::string_view relative) {
  const std::string root = DefaultCatalogueRoot();  // "<build folder><delimiter>locale"
  return root.substr(0, root.size() - std::string_view("locale").size()) + std::string(relative);
}

inline std::string CatalogueBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The German catalogue as the build made it.
inline std::string GermanCatalogueBytes() {
  return CatalogueBytes(CatalogueFile(DefaultCatalogueRoot(), "de", "quorvane"));
}

// An empty catalogue root in the temporary folder, removed again at the end of the test.
class ScratchCatalogueRoot {
 public:
  explicit ScratchCatalogueRoot(std::string_view name)
      : folder_(std::filesystem::temp_directory_path() /
                ("qv-" + std::string(name) + "-" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ScratchCatalogueRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchCatalogueRoot(const ScratchCatalogueRoot&) = delete;
  ScratchCatalogueRoot& operator=(const ScratchCatalogueRoot&) = delete;

  std::string Path() const { return folder_.string(); }
  // Writes `bytes` as the catalogue of domain "quorvane" for `language`.
  void Write(std::string_view language, std::string_view bytes) const {
    const std::filesystem::path folder = folder_ / std::string(language) / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "quorvane.mo", std::ios::binary) << bytes;
  }
  void Remove(std::string_view language) const { std::filesystem::remove_all(folder_ / std::string(language)); }

 private:
  std::filesystem::path folder_;
};

// Puts the translation unit back as a new process finds it.
class TranslationUnitReset {
 public:
  ~TranslationUnitReset() {
    TextDomain("");
    SetCatalogueRoot("");
    UseLanguage("");
  }
};

}  // namespace qv::test
