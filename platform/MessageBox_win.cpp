/*
 * Shows message boxes through MessageBoxA and serves as the default behind MessageBoxSeam. Show
 * and Ask differ only in their buttons and in what they do with the result; both go through Run.
 */
#include <windows.h>

#include "platform/MessageBox.h"
#include "platform/VisualStyles_win.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

class WinMessageBoxes : public MessageBoxes {
 public:
  void Show(std::string_view text, std::string_view caption, MessageIcon icon) override {
    Run(text, caption, MB_OK | IconStyle(icon));
  }

  bool Ask(std::string_view text, std::string_view caption, MessageIcon icon) override {
    // Every result but IDYES counts as No, including the 0 that MessageBoxA returns when it fails.
    return Run(text, caption, MB_YESNO | MB_DEFBUTTON1 | IconStyle(icon)) == IDYES;
  }

 private:
  static UINT IconStyle(MessageIcon icon) {
    switch (icon) {
      case MessageIcon::Information: return MB_ICONINFORMATION;
      case MessageIcon::Warning: return MB_ICONWARNING;
      case MessageIcon::Error: return MB_ICONERROR;
    }
    return 0;
  }

  static int Run(std::string_view text, std::string_view caption, UINT style) {
    // Copied because a string_view need not end in the NUL that MessageBoxA needs.
    const std::string body(text), title(caption);
    UseVisualStyles();
    return MessageBoxA(MessageBoxOwner(), body.c_str(), title.c_str(), style);
  }
};

}  // namespace

template <>
MessageBoxes& SeamDefault<MessageBoxes>() {
  static WinMessageBoxes boxes;
  return boxes;
}

}  // namespace qv
