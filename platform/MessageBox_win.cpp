#include <windows.h>

#include "platform/MessageBox.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

class WinMessageBoxes : public MessageBoxes {
 public:
  void Show(std::string_view text, std::string_view caption, MessageIcon icon) override {
    const std::string body(text), title(caption);
    UINT style = MB_OK;
    switch (icon) {
      case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
      case MessageIcon::Warning: style |= MB_ICONWARNING; break;
      case MessageIcon::Error: style |= MB_ICONERROR; break;
    }
    MessageBoxA(MessageBoxOwner(), body.c_str(), title.c_str(), style);
  }
};

}  // namespace

template <>
MessageBoxes& SeamDefault<MessageBoxes>() {
  static WinMessageBoxes boxes;
  return boxes;
}

}  // namespace qv
