// Natively a message box is written to standard error, and a question is answered No.
#include <cstdio>

#include "platform/MessageBox.h"

namespace qv {
namespace {

class StderrMessageBoxes : public MessageBoxes {
 public:
  void Show(std::string_view text, std::string_view caption, MessageIcon) override {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
  bool Ask(std::string_view text, std::string_view caption, MessageIcon icon) override {
    Show(text, caption, icon);
    return false;
  }
};

}  // namespace

template <>
MessageBoxes& SeamDefault<MessageBoxes>() {
  static StderrMessageBoxes boxes;
  return boxes;
}

}  // namespace qv
