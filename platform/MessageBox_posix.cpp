// Natively a message box is written to standard error.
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
};

}  // namespace

template <>
MessageBoxes& SeamDefault<MessageBoxes>() {
  static StderrMessageBoxes boxes;
  return boxes;
}

}  // namespace qv
