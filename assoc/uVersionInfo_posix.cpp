// Loading a version resource natively: the file is read into memory and its resource
// section searched by the portable PE reader, which takes the first language listed.
// Failures to load carry the error codes that the Windows loader gives for them.
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "assoc/PeResource.h"
#include "assoc/uVersionInfo.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

// Windows system error codes, given natively so that callers see the same numbers on both
// platforms.
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kInvalidParameter = 87;
constexpr unsigned long kBadExeFormat = 193;
constexpr unsigned long kFileInvalid = 1006;

// Builds the same layout as the Windows loader: code 2 gives "System Error.  Code: 2.", CR LF,
// then the text from the switch.
[[noreturn]] void RaiseLoadError(unsigned long code) {
  const char* text = "";
  switch (code) {
    case kFileNotFound: text = "The system cannot find the file specified."; break;
    case kAccessDenied: text = "Access is denied."; break;
    case kInvalidParameter: text = "The parameter is incorrect."; break;
    case kBadExeFormat: text = "%1 is not a valid Win32 application."; break;
    case kFileInvalid: text = "The volume for a file has been externally altered so that the opened file is no longer valid."; break;
  }
  throw EOSError(code, "System Error.  Code: " + std::to_string(code) + ".\r\n" + text);
}

// Checks from the outside in, and the first failure picks the code: empty path 87, missing file 2,
// directory 5, empty file 1006, not a PE image 193.
std::unique_ptr<PeImage> LoadImage(const std::string& path) {
  if (path.empty()) RaiseLoadError(kInvalidParameter);
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) RaiseLoadError(errno == EACCES ? kAccessDenied : kFileNotFound);
  // Tested before opening, because a stream can open a directory on some systems and would then
  // fail later with a different code.
  if (S_ISDIR(info.st_mode)) RaiseLoadError(kAccessDenied);
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseLoadError(kAccessDenied);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) RaiseLoadError(kFileInvalid);
  if (!IsPeImage(bytes)) RaiseLoadError(kBadExeFormat);
  return std::make_unique<PeImage>(std::move(bytes));
}

}  // namespace

// Runs for an image held in OwnedModule; the pointer must have started as a PeImage*, since void*
// carries no type to check.
void TVersionInfo::ModuleRelease::operator()(void* module) const noexcept { delete static_cast<PeImage*>(module); }

// Nothing to free: natively ResourceHandle is never set, and the resource bytes belong to the
// image.
void TVersionInfo::ResourceRelease::operator()(void*) const noexcept {}

TVersionInfo::TVersionInfo(void* module) : Module(module) { LoadResourceBytes(); }

TVersionInfo::TVersionInfo(std::string_view fileName) {
  std::unique_ptr<PeImage> image = LoadImage(std::string(fileName));
  Module = image.get();
  // Ownership passes before the resource is looked up, so an exception from LoadResourceBytes
  // still frees the image.
  OwnedModule.reset(image.release());
  LoadResourceBytes();
}

void TVersionInfo::LoadResourceBytes() {
  constexpr uint16_t kVersionType = 16;  // RT_VERSION
  // Data is only a span, so the module has to outlive this reader. A null module leaves it empty
  // and raises below.
  if (Module != nullptr) Data = FindPeResource(static_cast<const PeImage*>(Module)->Bytes(), kVersionType, 1);
  if (Data.empty()) throw Exception("Unable to load version info resource");
}

bool TVersionInfo::SameKey(std::string_view a, std::string_view b) { return SameTextAscii(a, b); }

}  // namespace qv
