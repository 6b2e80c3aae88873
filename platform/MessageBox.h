// Modal message boxes: a message with one OK button, or a question with Yes and No.
#pragma once
#include <string>
#include <string_view>

#include "platform/Seam.h"

namespace qv {

enum class MessageIcon { Information, Warning, Error };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Returns when the user has pressed OK.
  virtual void Show(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
  // Yes is the default button; true when the user chose it, false for No or closing the box.
  virtual bool Ask(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};

using MessageBoxSeam = Seam<MessageBoxes>;

inline void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
  MessageBoxSeam::Get().Show(text, caption, icon);
}

inline bool AskMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
  return MessageBoxSeam::Get().Ask(text, caption, icon);
}

}  // namespace qv
