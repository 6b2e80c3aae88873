// The Windows shell as the program uses it: start a program or open an address (handing on
// the right to come to the front), tell the shell that associations changed, and test
// whether a file exists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Seam.h"

namespace qv {

class Shell {
 public:
  virtual ~Shell() = default;
  // ShellExecuteA(owner, "open", file, parameters, no folder, SW_SHOWNORMAL): the number it
  // returns, above 32 on success. `owner` is a window handle or null.
  virtual intptr_t Open(std::string_view file, std::string_view parameters, void* owner = nullptr) = 0;
  // AllowSetForegroundWindow(ASFW_ANY): the program started next may come to the front, as
  // the user who chose it expects. Its process id is not known before it starts, and a
  // program that hands the argument to its running instance needs the right as well.
  virtual void HandOnForeground() = 0;
  // SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, no items).
  virtual void NotifyAssociationsChanged() = 0;
  // True when a file (not a folder) exists at the path; false for empty text.
  virtual bool FileExists(std::string_view path) = 0;
};

using ShellSeam = Seam<Shell>;

inline bool FileExists(std::string_view path) { return ShellSeam::Get().FileExists(path); }

}  // namespace qv
