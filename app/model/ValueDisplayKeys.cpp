/*
 * Builds the table of display rules once and answers key look-ups from it. Small builders fill one
 * ValueDisplayRule each with the key from keyOf and the fields its kind uses, leaving the rest at
 * their defaults; marker starts from unit, and labels starts from special. buildRules lists every
 * rule and sorts the list by key. valueDisplayRules keeps that vector as a function-local static.
 * valueDisplayRule turns a key's three digits into a code and looks it up in an array of pointers
 * into that same vector.
 */
#include "model/ValueDisplayKeys.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using Rule = ValueDisplayRule;
using Kind = ValueDisplayRule::Kind;

// A key is this prefix plus exactly kKeyDigits digits, so codes run from 0 to 999, and the
// kKeyCount slots of the index cover every one of them.
constexpr QStringView kKeyPrefix = u"ValToStr_";
constexpr int kKeyDigits = 3;
constexpr int kKeyCount = 1000;

// The code is zero-padded to three digits: 25 gives "ValToStr_025". Because of the padding,
// sorting by key text gives the same order as sorting by code.
QString keyOf(int code) { return kKeyPrefix.toString() + QStringLiteral("%1").arg(code, kKeyDigits, 10, QChar(u'0')); }

// unitRemoved is what reading takes off a typed text. It may differ from the shown unit, as with "
// cents" shown and "cents" removed.
Rule unit(int code, const char16_t* shown, const char16_t* removed,
          Rule::UnitParse parse = Rule::UnitParse::removeAll) {
  Rule rule;
  rule.key = keyOf(code);
  rule.kind = Kind::unit;
  rule.unit = QString::fromUtf16(shown);
  rule.unitRemoved = QString::fromUtf16(removed);
  rule.unitParse = parse;
  return rule;
}

Rule unit(int code, const char16_t* shown) { return unit(code, shown, shown); }

// marker is built on unit(code, unitText), so unitText is both the shown and the removed unit. The
// word replaces the display only at exactly value.
Rule marker(int code, const char16_t* word, double value, const char16_t* unitText, bool translated = false) {
  Rule rule = unit(code, unitText);
  rule.kind = Kind::marker;
  rule.word = QString::fromUtf16(word);
  rule.markerValue = value;
  rule.translated = translated;
  return rule;
}

// Only key and kind are set. The other fields keep their defaults, which the pan, offAtZero,
// plusOne, time and timeParseOnly branches never read.
Rule special(int code, Kind kind) {
  Rule rule;
  rule.key = keyOf(code);
  rule.kind = kind;
  return rule;
}

// Entry i is shown for values whose whole part is i. offset only shifts what a matched label reads
// back, not which entry is shown.
Rule labels(int code, std::initializer_list<const char16_t*> entries, int offset = 0, bool shown = true) {
  Rule rule = special(code, Kind::labels);
  for (const char16_t* entry : entries) rule.labels << QString::fromUtf16(entry);
  rule.offset = offset;
  rule.labelsShown = shown;
  return rule;
}

// Keys only the reading side knows.
Rule readLabels(int code, std::initializer_list<const char16_t*> entries, int offset = 0) {
  // With labelsShown false, the display falls back to the plain number while reading still matches
  // the labels.
  return labels(code, entries, offset, false);
}

// These fields go straight into the formula in showCurve and readCurve. curveFactor divides by e^k
// - 1, so k must not be 0.
Rule curve(int code, double k, double rate, double lo, double span, bool hertz) {
  Rule rule = special(code, Kind::curve);
  rule.k = k;
  rule.rate = rate;
  rule.lo = lo;
  rule.span = span;
  rule.hertz = hertz;
  return rule;
}

// "C2" to "C6", the reading side's note names.
Rule noteNames(int code, int offset) {
  // Four octaves of twelve names (C2 to B5) plus a closing C6 make 49 labels, indices 0 to 48.
  // With offset -24, "C2" reads -24, "C4" reads 0 and "C6" reads 24.
  static constexpr std::array<const char16_t*, 12> kNames = {u"C",  u"C#", u"D",  u"D#", u"E",  u"F",
                                                             u"F#", u"G",  u"G#", u"A",  u"A#", u"B"};
  // Starting from an empty reading-only list makes the generated names the only entries, with
  // labelsShown false.
  Rule rule = readLabels(code, {}, offset);
  for (int octave = 2; octave <= 5; ++octave) {
    for (const char16_t* name : kNames) rule.labels << QString::fromUtf16(name) + QString::number(octave);
  }
  rule.labels << QStringLiteral("C6");
  return rule;
}

std::vector<Rule> buildRules() {
  using enum Rule::UnitParse;
  // Every code must be below kKeyCount, because indexRules writes each rule into the slot of its
  // code. The listing order does not matter since the vector is sorted below. Curves 208, 211 and
  // 212 have rate × 100 equal to k, to rounding, so v = 100 reaches lo + span (10, 20000Hz and
  // 64). Curves 209 and 210 have rate × 1000 equal to k, reaching 20000Hz and 1000Hz at v = 1000.
  std::vector<Rule> rules = {
      // Numbers with a unit.
      unit(25, u"ms"),
      unit(40, u"ms"),
      unit(63, u"ms"),
      unit(64, u"ms"),
      unit(65, u"ms"),
      unit(66, u"ms"),
      unit(115, u"ms"),
      unit(130, u"ms"),
      unit(136, u"ms"),
      unit(150, u"ms"),
      unit(30, u"%", u"%", beforeFirst),
      unit(163, u"%", u"%", beforeFirst),
      unit(164, u"°", u"°", beforeFirst),
      unit(165, u"°", u"°", beforeFirst),
      unit(32, u"Hz"),
      unit(33, u"Hz"),
      unit(34, u"Hz"),
      unit(35, u"Hz"),
      unit(137, u"Hz"),
      unit(72, u"Hz"),
      unit(78, u"Hz"),
      unit(105, u"Hz"),
      unit(106, u"Hz"),
      unit(107, u"Hz"),
      unit(108, u"Hz"),
      unit(142, u"Hz"),
      unit(144, u"Hz"),
      unit(147, u"Hz"),
      unit(156, u"Hz"),
      unit(39, u"dB"),
      unit(57, u"dB"),
      unit(58, u"dB"),
      unit(61, u"dB"),
      unit(62, u"dB"),
      unit(70, u"dB"),
      unit(101, u"dB"),
      unit(126, u"dB"),
      unit(140, u"dB"),
      unit(167, u"dB"),
      unit(88, u" cents", u"cents"),
      // Words and rules of their own.
      marker(22, u"Off", 19, u"Hz"),
      marker(23, u"Off", 20001, u"Hz"),
      marker(152, u"Off", 0.09, u"Hz"),
      marker(59, u"Limit", 20.1, u":1"),
      marker(60, u"Limit", 20.1, u":1"),
      marker(116, u"Mute", -61, u"dB", true),
      special(117, Kind::pan),
      special(43, Kind::offAtZero),
      special(47, Kind::plusOne),
      special(191, Kind::time),
      special(207, Kind::timeParseOnly),
      // Curves: k, rate, lo, span.
      curve(208, 4.61, 0.0461, 0.1, 9.9, false),
      curve(209, 4.4, 0.0044, 20, 19980, true),
      curve(210, 3.0, 0.003, 20, 980, true),
      curve(211, 2.5100000000000002, 0.0251, 2000, 18000, true),
      curve(212, 4.16, 0.0416, 1, 63, false),
      // Label lists.
      labels(0, {u"Off", u"On"}),
      labels(1, {u"Clean", u"Fat", u"Tweed"}),
      labels(2, {u"Normal", u"Bold"}),
      labels(3, {u"Mid Gain", u"Harmony"}),
      labels(4, {u"Cool", u"Hot"}),
      labels(5, {u"V1", u"V2"}),
      labels(6, {u"I", u"II", u"III"}),
      labels(7, {u"Old", u"New"}),
      labels(8, {u"L", u"H"}),
      labels(9, {u"L", u"M", u"T"}),
      labels(10, {u"Rock", u"Jazz"}),
      labels(11, {u"Edge", u"Crunch"}),
      labels(12, {u"Normal", u"Thick"}),
      labels(13, {u"Rough", u"Smooth"}),
      labels(14, {u"Open", u"Focused"}),
      labels(15, {u"Mark IIC+", u"Mark IV", u"Extreme"}),
      labels(16, {u"220Hz", u"450Hz", u"800Hz", u"1.6kHz", u"3kHz"}),
      labels(18, {u"Triode", u"Pentode"}),
      labels(24, {u"Dyn 57", u"Dyn 421", u"Rib 121", u"Rib 160", u"Con 87", u"Con 414", u"Mix 1", u"Mix 2", u"Mix 3",
                  u"Mix 4"}),
      labels(27, {u"Delay", u"Chorus"}),
      labels(31, {u"Past", u"Present", u"Future"}),
      labels(36, {u"None", u"Left", u"Right", u"Both"}),
      labels(37, {u"Off", u"100Hz", u"200Hz", u"400Hz"}),
      labels(38, {u"33kHz", u"8kHz", u"4kHz", u"2kHz"}),
      labels(41, {u"Crunch", u"Lead"}),
      labels(42, {u"LP", u"HP"}),
      labels(44, {u"CompCut", u"FM", u"Vintage"}),
      labels(45, {u"Standard", u"MOSFET"}),
      labels(48, {u"Off", u"Clean", u"OD", u"Dist"}),
      labels(49, {u"Natural", u"Modern", u"Vintage"}),
      labels(50, {u"Vintage", u"Modern"}),
      labels(52, {u"Cut", u"Boost", u"Flat"}),
      labels(53, {u"Raw", u"Thin", u"Fat"}),
      labels(54, {u"I", u"II"}),
      labels(55, {u"Comp", u"Limit"}),
      labels(69, {u"Standard", u"Jumbo", u"Enhanced", u"Piezo"}),
      labels(73, {u"Guitar", u"Bass"}),
      labels(74, {u"LP", u"BP", u"HP", u"Mix"}),
      labels(75, {u"Up", u"Down"}),
      labels(76, {u"Sine", u"Triangle", u"Square", u"Saw", u"Ramp", u"Random"}),
      labels(77, {u"0°", u"45°", u"90°", u"135°", u"180°"}),
      labels(79, {u"A", u"I", u"E", u"O", u"U", u"Random"}),
      labels(81, {u"Normal", u"High"}),
      labels(82, {u"Slow", u"Fast"}),
      labels(87, {u"Mono", u"Poly"}),
      labels(90, {u"C", u"C#", u"D", u"D#", u"E", u"F", u"F#", u"G", u"G#", u"A", u"A#", u"B"}),
      labels(91, {u"Major", u"Minor"}),
      labels(92, {u"-Oct", u"-7th", u"-6th", u"-5th", u"-4th", u"-3rd", u"-2nd", u"+2nd", u"+3rd", u"+4th", u"+5th",
                  u"+6th", u"+7th", u"+Oct"}),
      labels(95, {u"Line", u"Exp"}),
      labels(96, {u"1930s Carbon", u"1930s Dynamic", u"1940s Dynamic"}),
      labels(97, {u"50Hz", u"100Hz", u"200Hz", u"300Hz", u"400Hz"}),
      labels(98, {u"Shelf", u"Bell"}),
      labels(99, {u"400Hz", u"800Hz", u"1.5kHz", u"3kHz", u"5kHz"}),
      labels(100, {u"5kHz", u"7kHz", u"10kHz", u"12.5kHz", u"15kHz"}),
      labels(103, {u"3kHz", u"4kHz", u"5kHz", u"8kHz", u"10kHz", u"12kHz"}),
      labels(109, {u"Off", u"Dyn57", u"Dyn58", u"Dyn421", u"Dyn16", u"Dyn112", u"Dyn609", u"ConU67", u"Con87A",
                   u"Con U87", u"Rib 121"}),
      labels(111, {u"Mono", u"Stereo"}),
      labels(112, {u"Chorus", u"Vibrato"}),
      labels(113, {u"Sine", u"Triangle", u"Square", u"Sawtooth"}),
      labels(114, {u"F1", u"F2"}),
      labels(119, {u"Neutral", u"Aggressive", u"Classic"}),
      labels(120, {u"Shallow", u"Deep"}),
      labels(123, {u"Warm", u"Sharp"}),
      labels(127, {u"1", u"2", u"3", u"4"}),
      labels(128, {u"LP", u"BP", u"HP"}),
      labels(129, {u"Normal", u"Scoop", u"Edge"}),
      labels(133, {u"-2 Oct", u"-1 Oct", u"+1 Oct", u"+2 Oct", u"+/-1Oct", u"+/-2Oct"}),
      labels(139, {u"6L6", u"EL34", u"EL84", u"6V6", u"KT66", u"KT88", u"6550"}),
      labels(141, {u"Lo Cut", u"Lo Shelf", u"Peak"}),
      labels(143, {u"Lo Shelf", u"Peak"}),
      labels(145, {u"Hi Shelf", u"Peak"}),
      labels(146, {u"Hi Cut", u"Hi Shelf", u"Peak"}),
      labels(148, {u"Mono (L)", u"Mono (R)", u"Stereo"}),
      labels(149, {u"1", u"2", u"3", u"4", u"5"}),
      labels(151, {u"Line", u"Exp", u"Log"}),
      labels(153, {u"Dyn 421", u"Rib 160", u"Con 87", u"Mix"}),
      labels(154, {u"Input L", u"Input R", u"FX RTN L", u"FX RTN R", u"Prev FX", u"USB Out 3", u"USB Out 4",
                   u"USB Out 5", u"USB Out 6", u"USB Out 7", u"USB Out 8"}),
      labels(155, {u"Major", u"Minor", u"H. Minor", u"Dorian", u"Phrygian", u"Lydian", u"Mixolydian", u"Locrian"}),
      labels(157, {u"Center", u"Near Center", u"Cap Edge", u"Cone", u"Near Edge", u"Edge"}),
      labels(166, {u"Normal", u"Invert"}),
      labels(168, {u"5751", u"12AT7", u"12AU7", u"12AX7A", u"12AX7B"}),
      labels(169, {u"5881", u"6550", u"6V6", u"6L6GC", u"EL34", u"EL84", u"KT66", u"KT77", u"KT88"}),
      labels(173, {u"-Oct",      u"-11", u"-10", u"-9", u"-8",        u"-7",         u"-6",   u"-5",
                   u"-4",        u"-3",  u"-2",  u"-1", u"-50 cents", u"-20 cents",  u"0",    u"+20 cents",
                   u"+50 cents", u"1",   u"2",   u"3",  u"4",         u"5",          u"6",    u"7",
                   u"8",         u"9",   u"10",  u"11", u"+Oct",      u"+Oct & 5th", u"+2Oct"}),
      labels(174, {u"Glitch", u"1/4", u"1/8D", u"1/8"}),
      labels(175, {u"Short", u"Medium", u"Long"}),
      labels(176, {u"A", u"B", u"C", u"D", u"Transparent"}),
      labels(185, {u"None", u"C", u"C#", u"D", u"D#", u"E", u"F", u"F#", u"G", u"G#", u"A", u"A#", u"B"}),
      labels(186, {u"Major", u"Minor", u"Dorian", u"Phrygian", u"Lydian", u"Mixolydian", u"Locrian"}),
      // Label lists of the reading side only.
      readLabels(192, {u"Manual", u"VocalFollow", u"InstFollow", u"MidiFollow"}),
      readLabels(201, {u"Scale", u"Shift", u"FixNote"}, 1),
      readLabels(202, {u"Off", u"Scale", u"Fixed"}),
      noteNames(203, -24),
      readLabels(204,
                 {u"-Oct", u"-7th", u"-6th", u"-5th", u"-4th", u"-3rd", u"-2nd", u"uni", u"+2nd", u"+3rd", u"+4th",
                  u"+5th", u"+6th", u"+7th", u"+Oct"},
                 -7),
      readLabels(205, {u"Major", u"Minor", u"Melodic Minor", u"Pentatonic", u"Blues", u"Chromatic"}),
      readLabels(206, {u"4kHz", u"5kHz", u"6kHz", u"7kHz", u"8kHz", u"9kHz", u"10kHz"}),
      readLabels(213, {u"1/1", u"1/2", u"1/4", u"1/8", u"1/16", u"1/32"}),
      readLabels(214, {u"Square", u"Saw", u"Erhu", u"Suona", u"Bassoon", u"Clarinet", u"Double Bass", u"Flute", u"Horn",
                       u"Thrombone", u"Tuba", u"Hulusi", u"Mosquito", u"Xiao"}),
      readLabels(215, {u"Trumpet", u"Sax", u"Harmonica", u"Clarinet", u"Flute", u"QuDi", u"SuoNa"}),
      readLabels(216, {u"4", u"8", u"12", u"20"}),
  };
  // With zero-padded codes, sorting by key text puts the rules in code order. std::sort is not
  // stable, so if a code were repeated, which copy ends up last, and so in the index, would be
  // unspecified.
  std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return a.key < b.key; });
  return rules;
}

// Rule of each three-digit code, for a look-up without hashing.
std::array<const Rule*, kKeyCount> indexRules(const std::vector<Rule>& rules) {
  // The array is value-initialised, so every code without a rule stays null, and valueDisplayRule
  // returns null for it.
  std::array<const Rule*, kKeyCount> index{};
  // The code is read back from the text after the prefix: "ValToStr_025" gives 25. The stored
  // pointers refer into the vector passed in, so they stay valid only while it lives.
  // valueDisplayRule passes the static vector, which is never changed.
  for (const Rule& rule : rules) index[static_cast<std::size_t>(rule.key.mid(kKeyPrefix.size()).toInt())] = &rule;
  return index;
}

}  // namespace

const std::vector<ValueDisplayRule>& valueDisplayRules() {
  // The vector is built on the first call. C++ runs the initialisation of a function-local static
  // exactly once, even when several threads make that first call together.
  static const std::vector<Rule> rules = buildRules();
  return rules;
}

const ValueDisplayRule* valueDisplayRule(QStringView key) {
  // The index is built on the first look-up from the vector valueDisplayRules returns, so it
  // points into that static storage.
  static const std::array<const Rule*, kKeyCount> index = indexRules(valueDisplayRules());
  // Any key other than the prefix plus three characters is rejected first. The loop below
  // therefore yields at most 999 and never reads past the index.
  if (key.size() != kKeyPrefix.size() + kKeyDigits || !key.startsWith(kKeyPrefix)) return nullptr;
  int code = 0;
  for (const QChar c : key.sliced(kKeyPrefix.size())) {
    // Only ASCII digits pass: "ValToStr_0a5" returns null. A well-formed code with no rule, such
    // as "ValToStr_017", finds a null slot.
    if (c < u'0' || c > u'9') return nullptr;
    code = code * 10 + (c.unicode() - u'0');
  }
  return index[static_cast<std::size_t>(code)];
}
