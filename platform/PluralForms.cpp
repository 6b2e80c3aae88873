/*
 * Turns a Plural-Forms value into a small expression tree and evaluates it for a count. Parse cuts
 * out the two fields with Field and gives the expression to Parser, whose methods build Nodes by
 * recursive descent. A null node means failure and is passed up to Whole, so a bad expression
 * never yields a partial tree. A rule without a tree follows English.
 */
#include "platform/PluralForms.h"

#include <optional>
#include <string>

namespace qv {

// One operation of the C-like expression: a number, n, or an operator on its operands.
struct PluralRule::Node {
  enum Kind { kNumber, kN, kNot, kBinary, kChoice } kind = kNumber;
  std::string_view op;  // for kBinary: "*", "/", "%", "+", "-", "<", "<=", ">", ">=", "==", "!=", "&&", "||"
  unsigned long value = 0;
  // kNot uses a alone, kBinary a and b, and kChoice all three: condition, value if true, value if
  // false.
  std::unique_ptr<Node> a, b, c;

  unsigned long Eval(unsigned long n) const {
    switch (kind) {
      case kNumber: return value;
      case kN: return n;
      case kNot: return !a->Eval(n);
      case kChoice: return a->Eval(n) ? b->Eval(n) : c->Eval(n);
      case kBinary: break;
    }
    const unsigned long x = a->Eval(n);
    // As in C, the right side of && and || is evaluated only when the left side does not decide
    // the result.
    if (op == "&&") return x && b->Eval(n);
    if (op == "||") return x || b->Eval(n);
    const unsigned long y = b->Eval(n);
    if (op == "*") return x * y;
    // The divisor comes from the catalogue and can be 0, as in "1/n" for a count of 0. Dividing by
    // it would be undefined behaviour, so the result is 0.
    if (op == "/") return y == 0 ? 0 : x / y;
    if (op == "%") return y == 0 ? 0 : x % y;
    if (op == "+") return x + y;
    // Unsigned, so it wraps below zero: "n-2" for a count of 1 gives a huge value, which FormFor
    // turns into form 0.
    if (op == "-") return x - y;
    if (op == "<") return x < y;
    if (op == "<=") return x <= y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    if (op == "==") return x == y;
    return x != y;
  }
};

namespace {

using NodePtr = std::unique_ptr<PluralRule::Node>;

// Recursive descent over the expression, in C's precedence. A catalogue could hold a hostile
// header: the nesting is bounded, and anything not understood gives no rule.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  NodePtr Whole() {
    NodePtr node = Choice();
    Blanks();
    // Text left over is a failure: "n 1" gives no rule instead of being read as "n".
    if (node == nullptr || pos_ != text_.size()) return nullptr;
    return node;
  }

 private:
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxNodes = 256;

  void Blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
  }
  // Moves past the token only on a match. A failed try skips at most blanks, so callers can test
  // one token after another.
  bool Take(std::string_view token) {
    Blanks();
    if (text_.substr(pos_, token.size()) != token) return false;
    // "<" is not "<=", "!" is not "!=", "=" alone is nothing.
    if (token.size() == 1 && pos_ + 1 < text_.size() && text_[pos_ + 1] == '=' &&
        (token == "<" || token == ">" || token == "!"))
      return false;
    pos_ += token.size();
    return true;
  }

  NodePtr Make(PluralRule::Node::Kind kind) {
    // Evaluation recurses through the tree: a long chain such as "n+n+...+n" must not be able
    // to make it deep.
    if (++nodes_ > kMaxNodes) return nullptr;
    auto node = std::make_unique<PluralRule::Node>();
    node->kind = kind;
    return node;
  }
  NodePtr Binary(std::string_view op, NodePtr a, NodePtr b) {
    if (a == nullptr || b == nullptr) return nullptr;
    NodePtr node = Make(PluralRule::Node::kBinary);
    if (node == nullptr) return nullptr;
    // The view points at a literal in kLevels, not into the header text, so the tree stays valid
    // after the header string is gone.
    node->op = op;
    node->a = std::move(a);
    node->b = std::move(b);
    return node;
  }

  NodePtr Choice() {
    // Choice and Unary share this count, so each pair of parentheses costs two: 31 nested pairs
    // still parse, 32 do not. The early returns leave the count raised, which does no harm because
    // a null result fails the whole parse.
    if (++depth_ > kMaxDepth) return nullptr;
    NodePtr condition = Level(0);
    if (condition != nullptr && Take("?")) {
      NodePtr yes = Choice();
      if (!Take(":")) return nullptr;
      // Reading the last part as a Choice makes chains group to the right: "a ? 0 : b ? 1 : 2" is
      // a ? 0 : (b ? 1 : 2).
      NodePtr no = Choice();
      if (yes == nullptr || no == nullptr) return nullptr;
      NodePtr node = Make(PluralRule::Node::kChoice);
      if (node == nullptr) return nullptr;
      node->a = std::move(condition);
      node->b = std::move(yes);
      node->c = std::move(no);
      condition = std::move(node);
    }
    --depth_;
    return condition;
  }

  // The binary operators by level, loosest first; each level is left-associative.
  NodePtr Level(size_t level) {
    static constexpr std::string_view kLevels[][4] = {
        {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
    if (level == std::size(kLevels)) return Unary();
    // Operands come from the next tighter level. In "n%10==1" the level of "==" gets n%10 as its
    // left side and 1 as its right. The loop groups to the left, so "n-1-1" is (n-1)-1; a failed
    // right side makes left null and ends it.
    NodePtr left = Level(level + 1);
    while (left != nullptr) {
      std::string_view found;
      for (const std::string_view op : kLevels[level])
        if (!op.empty() && Take(op)) {
          found = op;
          break;
        }
      if (found.empty()) break;
      left = Binary(found, std::move(left), Level(level + 1));
    }
    return left;
  }

  NodePtr Unary() {
    if (++depth_ > kMaxDepth) return nullptr;
    NodePtr node;
    Blanks();
    if (Take("!")) {
      NodePtr operand = Unary();
      if (operand != nullptr && (node = Make(PluralRule::Node::kNot)) != nullptr) node->a = std::move(operand);
    } else if (Take("(")) {
      node = Choice();
      if (!Take(")")) node = nullptr;
    } else if (Take("n")) {
      node = Make(PluralRule::Node::kN);
    } else if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      node = Make(PluralRule::Node::kNumber);
      unsigned long value = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        // Further digits are skipped once the value has nine, so it stays at or below 999999999
        // and fits a 32-bit unsigned long.
        if (value < 100000000) value = value * 10 + static_cast<unsigned long>(text_[pos_] - '0');
        ++pos_;
      }
      if (node != nullptr) node->value = value;
    }
    --depth_;
    return node;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int depth_ = 0;
  int nodes_ = 0;
};

// The value of "name=" in "nplurals=2; plural=n != 1;", up to its ";".
std::optional<std::string_view> Field(std::string_view header, std::string_view name) {
  for (size_t at = header.find(name); at != std::string_view::npos; at = header.find(name, at + 1)) {
    size_t p = at + name.size();
    while (p < header.size() && header[p] == ' ') ++p;
    // A search for "plural" first hits the inside of "nplurals"; the "s" after it is not "=", so
    // the search goes on.
    if (p >= header.size() || header[p] != '=') continue;
    const size_t end = header.find(';', p);
    return header.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1);
  }
  return std::nullopt;
}

}  // namespace

// Defaulted here, where Node is complete: unique_ptr can't delete an incomplete type.
PluralRule::PluralRule() = default;
PluralRule::~PluralRule() = default;
PluralRule::PluralRule(PluralRule&&) noexcept = default;
PluralRule& PluralRule::operator=(PluralRule&&) noexcept = default;

PluralRule PluralRule::Parse(std::string_view headerValue) {
  PluralRule rule;
  const auto forms = Field(headerValue, "nplurals");
  const auto plural = Field(headerValue, "plural");
  if (!forms || !plural) return rule;
  unsigned long count = 0;
  for (const char c : *forms) {
    if (c == ' ') continue;
    // Tested before the next digit is added, so the count can't pass 1009, let alone overflow.
    if (c < '0' || c > '9' || count > 100) return rule;
    count = count * 10 + static_cast<unsigned long>(c - '0');
  }
  NodePtr root = Parser(*plural).Whole();
  if (count == 0 || root == nullptr) return rule;
  // Set only after every check, so a refused value keeps the default two forms and no tree.
  rule.forms_ = count;
  rule.root_ = std::move(root);
  return rule;
}

unsigned long PluralRule::FormFor(unsigned long n) const {
  if (root_ == nullptr) return n == 1 ? 0 : 1;
  const unsigned long form = root_->Eval(n);
  // The expression can give any number; one that is not below forms_ falls back to the first form.
  return form < forms_ ? form : 0;
}

}  // namespace qv
