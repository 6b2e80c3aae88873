// The name under which the chooser shows a program: its version resource's description, or
// its file name without the extension.
#include "assoc/AssocExt.h"
#include "assoc/uVersionInfo.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

// The part of a program path after its folder or drive. Windows takes "/" as well as "\\"
// between folders and native paths have "/": both builds split at all of them, so they name
// the same file alike.
std::string_view ProgramFileName(std::string_view path) {
  const size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

void GetExeDescription(std::string_view fileName, std::string& description) {
  try {
    TVersionInfo info(fileName);
    std::string value;
    info.GetKeyValue("FileDescription", value);
    description = std::move(value);
  } catch (...) {
    // Whatever went wrong, the program is still named: by its file name.
    GetBaseName(ProgramFileName(fileName), description);
  }
}

void GetBaseName(std::string_view fileName, std::string& baseName) {
  const size_t extension = ExtractFileExt(fileName).size();
  baseName = std::string(fileName.substr(0, fileName.size() - extension));
}

}  // namespace qv
