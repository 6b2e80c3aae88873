// A stand-in for message boxes: records each box instead of showing it.
#pragma once
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace qv::test {

class RecordingMessageBoxes : public MessageBoxes {
 public:
  struct Box {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };
  void Show(std::string_view text, std::string_view caption, MessageIcon icon) override {
    boxes.push_back({std::string(text), std::string(caption), icon});
  }
  std::vector<Box> boxes;
};

class UseMessageBoxes {
 public:
  explicit UseMessageBoxes(MessageBoxes& boxes) : override_(boxes) {}

 private:
  MessageBoxSeam::Override override_;
};

}  // namespace qv::test
