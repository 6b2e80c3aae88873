// A stand-in for message boxes: records each box instead of showing it, and answers every
// question with `answer`.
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
    bool question = false;
  };
  void Show(std::string_view text, std::string_view caption, MessageIcon icon) override {
    boxes.push_back({std::string(text), std::string(caption), icon});
  }
  bool Ask(std::string_view text, std::string_view caption, MessageIcon icon) override {
    boxes.push_back({std::string(text), std::string(caption), icon, true});
    return answer;
  }
  std::vector<Box> boxes;
  bool answer = true;
};

class UseMessageBoxes {
 public:
  explicit UseMessageBoxes(MessageBoxes& boxes) : override_(boxes) {}

 private:
  MessageBoxSeam::Override override_;
};

}  // namespace qv::test
