// The name under which the chooser shows a program: its version resource's description, or
// its file name without the extension.
#include "assoc/AssocExt.h"
#include "assoc/uVersionInfo.h"
#include "platform/RtlText.h"

namespace qv {

void GetExeDescription(std::string_view fileName, std::string& description) {
  try {
    TVersionInfo info(fileName);
    std::string value;
    info.GetKeyValue("FileDescription", value);
    description = std::move(value);
  } catch (...) {
    // Whatever went wrong, the program is still named: by its file name.
    GetBaseName(ExtractFileName(fileName), description);
  }
}

void GetBaseName(std::string_view fileName, std::string& baseName) {
  const size_t extension = ExtractFileExt(fileName).size();
  baseName = std::string(fileName.substr(0, fileName.size() - extension));
}

}  // namespace qv
