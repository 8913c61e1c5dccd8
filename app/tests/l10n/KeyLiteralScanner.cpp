/*
 * Splits C++ source text into a flat token list with a small hand-written lexer, then walks the
 * tokens for calls of zrTr whose second argument is made only of string literals. The lexer drops
 * whitespace, comments, character literals and number bodies, decodes string literals (escapes,
 * universal character names, prefixed and raw forms) and stamps each token with the line it starts
 * on. A decoding problem is written into the caller's error string, which ends lexing once the
 * current token is read; findTranslationKeyLiterals then returns the error with no keys.
 */
#include "KeyLiteralScanner.h"

namespace {

// One lexed unit: String tokens carry decoded text, Identifier and Punct carry their source text
// (Punct exactly one character), Other carries none; line is where the token starts.
struct Token {
  enum Kind { Identifier, String, Punct, Other } kind;
  QString text;  // decoded contents for String
  int line;
};

// QChar::isLetter accepts non-ASCII letters too, so such identifiers are read whole.
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

class Lexer {
 public:
  explicit Lexer(QStringView src) : src_(src) {}

  // Walks src_ once; each branch consumes one token or skipped stretch and leaves pos_ on the next
  // unread character, while line_ counts the newlines consumed so far, starting at 1.
  QList<Token> run(QString& error) {
    QList<Token> tokens;
    while (pos_ < src_.size() && error.isEmpty()) {
      const QChar c = src_[pos_];
      // Newlines are counted here rather than skipped as plain space; block comments (via advance)
      // and raw literals (via readRaw) count the newlines they cross themselves.
      if (c == u'\n') {
        ++line_;
        ++pos_;
      } else if (c.isSpace()) {
        ++pos_;
      } else if (startsWith(u"//")) {
        while (pos_ < src_.size() && src_[pos_] != u'\n') ++pos_;
      } else if (startsWith(u"/*")) {
        pos_ += 2;
        while (pos_ < src_.size() && !startsWith(u"*/")) advance();
        pos_ += 2;
      } else if (c == u'"') {
        const int line = line_;
        tokens.append({Token::String, readQuoted(u'"', error), line});
      } else if (c == u'\'') {
        // Character literals are decoded and thrown away, so a quote inside one such as '"' does
        // not open a string.
        readQuoted(u'\'', error);
      } else if (isIdentStart(c)) {
        // The line is taken before reading because readRaw adds a raw body's newlines to line_,
        // and the token must carry the line it starts on.
        const int line = line_;
        const qsizetype start = pos_;
        while (pos_ < src_.size() && isIdentChar(src_[pos_])) ++pos_;
        const QStringView ident = src_.sliced(start, pos_ - start);
        // An identifier glued to a quote that is a literal prefix makes one String token, so
        // u"Save" yields a string and not the identifier u.
        if (pos_ < src_.size() && src_[pos_] == u'"' && isStringPrefix(ident)) {
          QString text = ident.endsWith(u'R') ? readRaw(error) : readQuoted(u'"', error);
          tokens.append({Token::String, std::move(text), line});
        } else {
          tokens.append({Token::Identifier, ident.toString(), line});
        }
      } else if (c.isDigit()) {
        // A number swallows letters, dots and digit separators, so 1'000 or 0x1F is one Other
        // token and its quote never starts a character literal.
        while (pos_ < src_.size() && (isIdentChar(src_[pos_]) || src_[pos_] == u'.' || src_[pos_] == u'\''))
          ++pos_;
        tokens.append({Token::Other, {}, line_});
      } else {
        // Multi-character operators come out as separate one-character tokens; the scan pass only
        // needs brackets and commas.
        tokens.append({Token::Punct, QString(c), line_});
        ++pos_;
      }
    }
    return tokens;
  }

 private:
  static bool isStringPrefix(QStringView p) {
    for (QStringView known : {u"u8", u"u", u"U", u"L", u"R", u"u8R", u"uR", u"UR", u"LR"}) {
      if (p == known) return true;
    }
    return false;
  }

  bool startsWith(QStringView s) const { return src_.sliced(pos_).startsWith(s); }

  void advance() {
    if (src_[pos_] == u'\n') ++line_;
    ++pos_;
  }

  // Reads a quoted literal starting at the opening quote, decoding escapes.
  QString readQuoted(QChar quote, QString& error) {
    QString out;
    ++pos_;
    while (pos_ < src_.size() && src_[pos_] != quote) {
      // Ordinary literals cannot span lines, so a raw newline is an error; this is why readQuoted
      // never advances line_.
      if (src_[pos_] == u'\n') {
        error = QStringLiteral("line %1: unterminated literal").arg(line_);
        return out;
      }
      if (src_[pos_] != u'\\') {
        out.append(src_[pos_++]);
        continue;
      }
      ++pos_;
      if (pos_ >= src_.size()) break;
      const QChar e = src_[pos_++];
      switch (e.unicode()) {
        case 'n':
          out.append(u'\n');
          break;
        case 't':
          out.append(u'\t');
          break;
        case 'r':
          out.append(u'\r');
          break;
        case '0':
          out.append(QChar(0));
          break;
        case '\\':
        case '"':
        case '\'':
        case '?':
          out.append(e);
          break;
        case 'u':
          appendHex(out, 4, error);
          break;
        case 'U':
          appendHex(out, 8, error);
          break;
        // Escapes outside this list, such as \x, are reported instead of guessed.
        default:
          error = QStringLiteral("line %1: escape \\%2 not understood").arg(line_).arg(e);
          return out;
      }
    }
    ++pos_;
    return out;
  }

  void appendHex(QString& out, int digits, QString& error) {
    bool ok = false;
    const uint code = src_.sliced(pos_, std::min<qsizetype>(digits, src_.size() - pos_)).toUInt(&ok, 16);
    if (!ok) {
      error = QStringLiteral("line %1: bad universal character name").arg(line_);
      return;
    }
    pos_ += digits;
    const char32_t cp = code;
    out.append(QString::fromUcs4(&cp, 1));
  }

  // Reads R"delim( ... )delim" starting at the opening quote.
  QString readRaw(QString& error) {
    // The delimiter is everything between the quote and the first '(', so for R"x(a)x" it is x and
    // the closing sequence is )x".
    ++pos_;
    const qsizetype open = src_.indexOf(u'(', pos_);
    if (open < 0) {
      error = QStringLiteral("line %1: malformed raw literal").arg(line_);
      return {};
    }
    const QString closing = u')' + src_.sliced(pos_, open - pos_).toString() + u'"';
    // The body ends only at the first full closing sequence, so quotes and ')' inside it do not
    // end it.
    const qsizetype end = src_.indexOf(closing, open + 1);
    if (end < 0) {
      error = QStringLiteral("line %1: unterminated raw literal").arg(line_);
      return {};
    }
    const QString text = src_.sliced(open + 1, end - open - 1).toString();
    // Raw bodies may span lines, so their newlines are added here to keep later tokens on the
    // right line.
    line_ += static_cast<int>(text.count(u'\n'));
    pos_ = end + closing.size();
    return text;
  }

  QStringView src_;
  qsizetype pos_ = 0;
  int line_ = 1;
};

bool isPunct(const Token& t, QChar c) { return t.kind == Token::Punct && t.text.front() == c; }

}  // namespace

KeyLiteralScan findTranslationKeyLiterals(QStringView source) {
  KeyLiteralScan scan;
  const QList<Token> tokens = Lexer(source).run(scan.error);
  if (!scan.error.isEmpty()) return scan;

  // Matching the whole identifier means myzrTr or zrTrX never match, and a declaration of zrTr is
  // dropped later because its key is not a literal.
  for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != Token::Identifier || tokens[i].text != u"zrTr" || !isPunct(tokens[i + 1], u'(')) continue;
    // Skip the locale argument up to its top-level comma.
    qsizetype j = i + 2;
    // depth counts brackets opened inside the locale argument, so the comma in locale(a, b) is not
    // taken as the argument separator.
    int depth = 0;
    for (; j < tokens.size(); ++j) {
      const Token& t = tokens[j];
      if (isPunct(t, u'(') || isPunct(t, u'[') || isPunct(t, u'{'))
        ++depth;
      else if (isPunct(t, u')') || isPunct(t, u']') || isPunct(t, u'}')) {
        // A closer at depth 0 means the call ended after one argument; j then rests on ')' and the
        // next check skips the call.
        if (depth-- == 0) break;
      } else if (depth == 0 && isPunct(t, u','))
        break;
    }
    if (j >= tokens.size() || !isPunct(tokens[j], u',')) continue;
    QString key;
    bool literal = false;
    // Adjacent String tokens are concatenated as the compiler joins them, e.g. u"1. A\n" u"2. ..."
    // gives one key.
    for (++j; j < tokens.size() && tokens[j].kind == Token::String; ++j) {
      key += tokens[j].text;
      literal = true;
    }
    // The key counts only when the literals run straight to the closing ')', so a trailing +
    // suffix or a third argument rules it out; the reported line is that of the zrTr identifier.
    if (literal && j < tokens.size() && isPunct(tokens[j], u')')) scan.keys.append({key, tokens[i].line});
  }
  return scan;
}
