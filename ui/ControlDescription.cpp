/*
 * Turns a list of control descriptions into text and back. Each record is fourteen decimal
 * numbers, each followed by a blank, then two byte strings, then a line feed. The last two numbers
 * are the strings' lengths, and the reader goes by them, so the strings may hold blanks and line
 * feeds. Encoder and decoder must list the fields in the same order.
 */
#include "ui/ControlDescription.h"

#include <charconv>
#include <stdexcept>

namespace qv {
namespace {

// A cursor over text it does not own. Every read checks before it advances, so at_ never passes
// the end, and bad input throws instead of giving a partial result.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ == text_.size(); }

  long Number() {
    long value = 0;
    const char* begin = text_.data() + at_;
    const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value);
    // Digits that overflow a long also end here, since from_chars reports them as an error.
    if (error != std::errc() || end == begin) throw std::invalid_argument("control description: number expected");
    at_ += static_cast<size_t>(end - begin);
    Expect(' ');
    return value;
  }
  bool Flag() {
    const long value = Number();
    if (value != 0 && value != 1) throw std::invalid_argument("control description: flag expected");
    return value == 1;
  }
  std::string Bytes(long length) {
    // The sign is tested first because the cast would turn a negative length into a huge one.
    // Comparing with the bytes left avoids a sum that could overflow.
    if (length < 0 || static_cast<size_t>(length) > text_.size() - at_)
      throw std::invalid_argument("control description: text runs past the end");
    std::string bytes(text_.substr(at_, static_cast<size_t>(length)));
    at_ += static_cast<size_t>(length);
    return bytes;
  }
  void Expect(char c) {
    if (at_ >= text_.size() || text_[at_] != c) throw std::invalid_argument("control description: malformed");
    ++at_;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

// Example: control 7, visible, with text and shown text "OK", may give "7 1 0 0 10 20 30 12 10 20
// 14 12 2 2 OKOK" and a line feed.
std::string EncodeControls(const std::vector<ControlDescription>& controls) {
  std::string encoded;
  for (const ControlDescription& c : controls) {
    for (const long number : {long{c.id}, long{c.visible}, long{c.focused}, long{c.checked}, long{c.bounds.left},
                              long{c.bounds.top}, long{c.bounds.width}, long{c.bounds.height},
                              long{c.textBounds.left}, long{c.textBounds.top}, long{c.textBounds.width},
                              long{c.textBounds.height}, static_cast<long>(c.text.size()),
                              static_cast<long>(c.shownText.size())})
      encoded += std::to_string(number) + ' ';
    encoded += c.text;
    encoded += c.shownText;
    encoded += '\n';
  }
  return encoded;
}

std::vector<ControlDescription> DecodeControls(std::string_view encoded) {
  std::vector<ControlDescription> controls;
  Reader reader(encoded);
  // Empty input gives an empty list.
  while (!reader.AtEnd()) {
    ControlDescription c;
    c.id = static_cast<int>(reader.Number());
    c.visible = reader.Flag();
    c.focused = reader.Flag();
    c.checked = reader.Flag();
    c.bounds.left = static_cast<int>(reader.Number());
    c.bounds.top = static_cast<int>(reader.Number());
    c.bounds.width = static_cast<int>(reader.Number());
    c.bounds.height = static_cast<int>(reader.Number());
    c.textBounds.left = static_cast<int>(reader.Number());
    c.textBounds.top = static_cast<int>(reader.Number());
    c.textBounds.width = static_cast<int>(reader.Number());
    c.textBounds.height = static_cast<int>(reader.Number());
    // Both lengths stand before both texts, so they are read before either call of Bytes.
    const long textLength = reader.Number();
    const long shownLength = reader.Number();
    c.text = reader.Bytes(textLength);
    c.shownText = reader.Bytes(shownLength);
    reader.Expect('\n');
    controls.push_back(std::move(c));
  }
  return controls;
}

}  // namespace qv
