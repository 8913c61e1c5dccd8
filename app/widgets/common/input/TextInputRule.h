#pragma once
// What a text field lets the user type: the characters it allows and how
// many it holds. A rule applies to every edit the user makes (typing,
// pasting, cutting, undoing), never to a text the program puts into the
// field, so a current name that breaks the rule is shown as it is until the
// user edits it.
//
// Threads: pure functions and immutable values; any thread.

#include <QString>

#include <functional>

struct TextInputRule {
  // Null: every character.
  std::function<bool(char32_t)> allows;
  // In characters (code points); -1 for no limit.
  int maxLength = -1;
};

// The text an edit leaves in a field under `rule`: `after` with the
// characters the rule does not allow dropped, then cut to the first
// `maxLength` characters. An edit that would lengthen a field that already
// held `maxLength` characters or more (typing into a full field) leaves
// `before` as it was. `cursor` is the cursor position in `after` (UTF-16
// index) and is moved with the text.
QString applyTextInputRule(const TextInputRule& rule, const QString& before, const QString& after, int& cursor);

// The digits, "." and "-": what a slider's value field takes.
bool isNumberCharacter(char32_t c);
// U+0020 (blank) to U+007E (tilde): preset names and styles.
bool isPrintableAscii(char32_t c);
// The letters A-Z and a-z, the digits, the blank and
// ~!@#%.&^*,?_+-'"();:<=>[]\`{}| (printable ASCII without "$" and "/"): the
// names of user IR and clone slots and of the files imported into them.
bool isFileNameCharacter(char32_t c);

// The number of characters a value field takes for a slider up to `max`:
// the length of max's text form as a double (100.0 is 5, 20000.0 is 7),
// plus one for the minus sign when `signedRange`.
int numberFieldLength(double max, bool signedRange);
