// Integer expressions of scripts and of #if lines, with the operators and precedence of C.
#include "vornrc.h"

namespace vornrc {
namespace {

// Recursive descent over a token list. pos_ refers to the caller's cursor, so after a call it
// stands on the first token that is not part of the expression. Preprocessor mode adds ?:, || and
// &&, and gives leftover identifiers a value.
class Evaluator {
 public:
  Evaluator(const std::vector<Token>& tokens, size_t& pos, bool pp, const Location& where)
      : t_(tokens), pos_(pos), pp_(pp), where_(where) {}

  int64_t Conditional() {
    int64_t c = Binary(0);
    // Both arms are parsed whichever is chosen, because the cursor has to move past them.
    if (pp_ && Accept("?")) {
      int64_t a = Conditional();
      if (!Accept(":")) Fail(Here(), "':' expected");
      int64_t b = Conditional();
      return c ? a : b;
    }
    return c;
  }

  // Levels from loosest to tightest binding.
  int64_t Binary(int level) {
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"},
        {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary();
    // Operands come from the next tighter level, and the loop folds them from the left: 10 - 3 - 2
    // becomes 7, then 5.
    int64_t left = Binary(level + 1);
    for (;;) {
      const char* op = nullptr;
      for (const char* o : kLevels[level]) {
        if (pos_ < t_.size() && t_[pos_].Is(o)) op = o;
      }
      // Outside preprocessor mode || and && are not operators; they stay unread for the caller.
      if (!op || (!pp_ && level < 2)) return left;
      if (level == stopLevel_) return left;
      Location at = Here();
      ++pos_;
      int64_t right = Binary(level + 1);
      left = Apply(op, left, right, at);
    }
  }

  int stopLevel_ = -1;

 private:
  int64_t Apply(const std::string& op, int64_t a, int64_t b, const Location& at) {
    // Unsigned arithmetic wraps on overflow, where signed arithmetic would be undefined.
    uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    if (op == "||") return a || b;
    if (op == "&&") return a && b;
    if (op == "|") return static_cast<int64_t>(ua | ub);
    if (op == "^") return static_cast<int64_t>(ua ^ ub);
    if (op == "&") return static_cast<int64_t>(ua & ub);
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    // Shifting a 64-bit value by a negative count or by more than 63 is undefined in C++, so such
    // counts give 0.
    if (op == "<<") return b < 0 || b > 63 ? 0 : static_cast<int64_t>(ua << b);
    if (op == ">>") return b < 0 || b > 63 ? 0 : a >> b;
    if (op == "+") return static_cast<int64_t>(ua + ub);
    if (op == "-") return static_cast<int64_t>(ua - ub);
    if (op == "*") return static_cast<int64_t>(ua * ub);
    if (b == 0) Fail(at, "division by zero");
    if (a == INT64_MIN && b == -1) return a;
    return op == "/" ? a / b : a % b;
  }

  int64_t Unary() {
    if (pos_ >= t_.size()) Fail(Here(), "expression expected");
    const Token& tok = t_[pos_];
    if (tok.Is("-")) {
      ++pos_;
      return static_cast<int64_t>(0 - static_cast<uint64_t>(Unary()));
    }
    if (tok.Is("+")) {
      ++pos_;
      return Unary();
    }
    if (tok.Is("~")) {
      ++pos_;
      return static_cast<int64_t>(~static_cast<uint64_t>(Unary()));
    }
    if (tok.Is("!")) {
      ++pos_;
      return !Unary();
    }
    if (tok.Is("(")) {
      ++pos_;
      // Parentheses lift the stop level, so in a style term (A | B) is evaluated whole. The old
      // level must be back before the next operator outside is looked at.
      int saved = stopLevel_;
      stopLevel_ = -1;
      int64_t v = Conditional();
      stopLevel_ = saved;
      if (!Accept(")")) Fail(Here(), "')' expected");
      return v;
    }
    if (tok.kind == TokenKind::Number) {
      ++pos_;
      return tok.value;
    }
    // As in C, a name still left in a preprocessor condition counts as 0.
    if (tok.kind == TokenKind::Identifier && pp_) {
      ++pos_;
      return 0;
    }
    if (tok.kind == TokenKind::Identifier) Fail(tok.where, "undefined name " + tok.text);
    Fail(tok.where, "number expected, not " + (tok.kind == TokenKind::String ? std::string("a string") : tok.text));
  }

  bool Accept(const char* p) {
    if (pos_ < t_.size() && t_[pos_].Is(p)) {
      ++pos_;
      return true;
    }
    return false;
  }

  Location Here() const { return pos_ < t_.size() ? t_[pos_].where : where_; }

  const std::vector<Token>& t_;
  size_t& pos_;
  bool pp_;
  Location where_;
};

}  // namespace

int64_t EvaluateExpression(const std::vector<Token>& tokens, size_t& pos, bool preprocessorMode,
                           const Location& where) {
  Evaluator e(tokens, pos, preprocessorMode, where);
  return e.Conditional();
}

// Reads one operand of a style list. For 1 | 2 it returns 1 and leaves the cursor on the '|',
// which lets the caller apply NOT to single terms.
int64_t EvaluateStyleTerm(const std::vector<Token>& tokens, size_t& pos, const Location& where) {
  Evaluator e(tokens, pos, false, where);
  e.stopLevel_ = 2;  // the level of '|'
  return e.Binary(0);
}

}  // namespace vornrc
