/*
 * Finds the string keys passed to zrTr() calls in C++ source text. A Lexer turns the text into
 * identifiers, decoded strings, one-character punctuation and other tokens, skipping comments and
 * character literals and counting lines. After a lexer error, findTranslationKeyLiterals returns
 * that error and no keys. Otherwise it looks for zrTr followed by '(' and skips the first argument
 * to its top-level comma. A second argument made only of string literals and closed by ')' becomes
 * a key, with the line of zrTr.
 */
#include "key_literal_scanner.h"

namespace {

struct Token {
    // Punct tokens hold their one character in text and Other tokens (numbers) hold nothing; line
    // is where the token starts.
    enum Kind { Identifier, String, Punct, Other } kind;
    QString text; // decoded contents for String
    int line;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class Lexer {
public:
    explicit Lexer(QStringView src) : m_src(src) {}

    QList<Token> run(QString &error)
    {
        QList<Token> tokens;
        // error is shared with every reader: the first one set stops the loop, and the tokens read
        // so far are returned.
        while (m_pos < m_src.size() && error.isEmpty()) {
            const QChar c = m_src[m_pos];
            if (c == u'\n') {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (startsWith(u"//")) {
                while (m_pos < m_src.size() && m_src[m_pos] != u'\n')
                    ++m_pos;
            } else if (startsWith(u"/*")) {
                m_pos += 2;
                while (m_pos < m_src.size() && !startsWith(u"*/"))
                    advance();
                m_pos += 2;
            } else if (c == u'"') {
                const int line = m_line;
                tokens.append({Token::String, readQuoted(u'"', error), line});
            } else if (c == u'\'') {
                // A character literal is read and dropped, so a quote such as '"' opens no string.
                readQuoted(u'\'', error);
            } else if (isIdentStart(c)) {
                const int line = m_line;
                const qsizetype start = m_pos;
                while (m_pos < m_src.size() && isIdentChar(m_src[m_pos]))
                    ++m_pos;
                const QStringView ident = m_src.sliced(start, m_pos - start);
                // Only a known prefix right before a quote makes a string: L"a" and u8R"(a)" are
                // literals, but foo"a" is the identifier foo followed by a separate string.
                if (m_pos < m_src.size() && m_src[m_pos] == u'"' && isStringPrefix(ident)) {
                    QString text = ident.endsWith(u'R') ? readRaw(error) : readQuoted(u'"', error);
                    tokens.append({Token::String, std::move(text), line});
                } else {
                    tokens.append({Token::Identifier, ident.toString(), line});
                }
            } else if (c.isDigit()) {
                // Takes a whole number with its suffix, dots and digit separators, so 1'000 is not
                // read as a character literal and 0x1F not as an identifier.
                while (m_pos < m_src.size() && (isIdentChar(m_src[m_pos]) || m_src[m_pos] == u'.' || m_src[m_pos] == u'\''))
                    ++m_pos;
                tokens.append({Token::Other, {}, m_line});
            } else {
                tokens.append({Token::Punct, QString(c), m_line});
                ++m_pos;
            }
        }
        return tokens;
    }

private:
    static bool isStringPrefix(QStringView p)
    {
        for (QStringView known : {u"u8", u"u", u"U", u"L", u"R", u"u8R", u"uR", u"UR", u"LR"}) {
            if (p == known)
                return true;
        }
        return false;
    }

    bool startsWith(QStringView s) const { return m_src.sliced(m_pos).startsWith(s); }

    void advance()
    {
        if (m_src[m_pos] == u'\n')
            ++m_line;
        ++m_pos;
    }

    // Reads a quoted literal starting at the opening quote, decoding escapes.
    QString readQuoted(QChar quote, QString &error)
    {
        QString out;
        ++m_pos;
        // Stops at the matching quote or the source's end; a newline met first is an error, since
        // a quoted literal stays on one line.
        while (m_pos < m_src.size() && m_src[m_pos] != quote) {
            if (m_src[m_pos] == u'\n') {
                error = QStringLiteral("line %1: unterminated literal").arg(m_line);
                return out;
            }
            if (m_src[m_pos] != u'\\') {
                out.append(m_src[m_pos++]);
                continue;
            }
            ++m_pos;
            if (m_pos >= m_src.size())
                break;
            const QChar e = m_src[m_pos++];
            switch (e.unicode()) {
            case 'n': out.append(u'\n'); break;
            case 't': out.append(u'\t'); break;
            case 'r': out.append(u'\r'); break;
            case '0': out.append(QChar(0)); break;
            case '\\': case '"': case '\'': case '?': out.append(e); break;
            case 'u': appendHex(out, 4, error); break;
            case 'U': appendHex(out, 8, error); break;
            default:
                error = QStringLiteral("line %1: escape \\%2 not understood").arg(m_line).arg(e);
                return out;
            }
        }
        ++m_pos;
        return out;
    }

    void appendHex(QString &out, int digits, QString &error)
    {
        bool ok = false;
        const uint code = m_src.sliced(m_pos, std::min<qsizetype>(digits, m_src.size() - m_pos)).toUInt(&ok, 16);
        if (!ok) {
            error = QStringLiteral("line %1: bad universal character name").arg(m_line);
            return;
        }
        m_pos += digits;
        const char32_t cp = code;
        // fromUcs4 writes a code point above 0xFFFF as two UTF-16 units, so \U0001F3B8 adds a
        // surrogate pair.
        out.append(QString::fromUcs4(&cp, 1));
    }

    // Reads R"delim( ... )delim" starting at the opening quote.
    QString readRaw(QString &error)
    {
        ++m_pos;
        // The delimiter is the text between the quote and the first '(': for R"x(a)b)x" it is x,
        // the closing is )x" and the text is a)b, kept undecoded.
        const qsizetype open = m_src.indexOf(u'(', m_pos);
        if (open < 0) {
            error = QStringLiteral("line %1: malformed raw literal").arg(m_line);
            return {};
        }
        const QString closing = u')' + m_src.sliced(m_pos, open - m_pos).toString() + u'"';
        const qsizetype end = m_src.indexOf(closing, open + 1);
        if (end < 0) {
            error = QStringLiteral("line %1: unterminated raw literal").arg(m_line);
            return {};
        }
        const QString text = m_src.sliced(open + 1, end - open - 1).toString();
        // The raw text was skipped without advance(), so its newlines are counted here.
        m_line += static_cast<int>(text.count(u'\n'));
        m_pos = end + closing.size();
        return text;
    }

    QStringView m_src;
    qsizetype m_pos = 0;
    int m_line = 1;
};

bool isPunct(const Token &t, QChar c)
{
    return t.kind == Token::Punct && t.text.front() == c;
}

} // namespace

KeyLiteralScan findTranslationKeyLiterals(QStringView source)
{
    KeyLiteralScan scan;
    const QList<Token> tokens = Lexer(source).run(scan.error);
    if (!scan.error.isEmpty())
        return scan;

    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Identifier || tokens[i].text != u"zrTr" || !isPunct(tokens[i + 1], u'('))
            continue;
        // Skip the locale argument up to its top-level comma.
        qsizetype j = i + 2;
        // Brackets nest: in zrTr(pick(a, b), "k"), the comma inside pick is at depth 1 and is
        // skipped.
        int depth = 0;
        for (; j < tokens.size(); ++j) {
            const Token &t = tokens[j];
            if (isPunct(t, u'(') || isPunct(t, u'[') || isPunct(t, u'{'))
                ++depth;
            else if (isPunct(t, u')') || isPunct(t, u']') || isPunct(t, u'}')) {
                // A closing bracket at depth 0 ends a call with one argument; j then points at ')'
                // and the call gives no key.
                if (depth-- == 0)
                    break;
            } else if (depth == 0 && isPunct(t, u','))
                break;
        }
        if (j >= tokens.size() || !isPunct(tokens[j], u','))
            continue;
        QString key;
        bool literal = false;
        // Adjacent literals join as in C++: "a" "b" gives the key ab.
        for (++j; j < tokens.size() && tokens[j].kind == Token::String; ++j) {
            key += tokens[j].text;
            literal = true;
        }
        // The literals must close the call, so zrTr(loc, "a" + x) and zrTr(loc, name) give no key.
        if (literal && j < tokens.size() && isPunct(tokens[j], u')'))
            scan.keys.append({key, tokens[i].line});
    }
    return scan;
}
