// The plural rule of a message catalogue ("Plural-Forms: nplurals=3; plural=(n%10==1 ? 0 :
// ...);"): which of a plural entry's forms serves a count.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

namespace qv {

class PluralRule {
 public:
  // The rule of a Plural-Forms header value; English's (one form for 1, another for the
  // rest) when the value is missing or is no rule this reader understands.
  static PluralRule Parse(std::string_view headerValue);
  PluralRule();
  ~PluralRule();
  PluralRule(PluralRule&&) noexcept;
  PluralRule& operator=(PluralRule&&) noexcept;

  // The index of the form for the count, below FormCount().
  unsigned long FormFor(unsigned long n) const;
  unsigned long FormCount() const { return forms_; }

  struct Node;  // one operation of the rule's expression

 private:
  std::unique_ptr<Node> root_;
  unsigned long forms_ = 2;
};

}  // namespace qv
