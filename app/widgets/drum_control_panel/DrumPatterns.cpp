/*
 * Holds the drum pattern catalogue as function-local statics, built on their first call and then
 * shared. drumCategories pairs each list with its category name in a fixed order.
 * getElementAtIndex maps a (category, pattern) pair to a name with bounds checks, and
 * getIndexForElement maps a name back to the packed pair.
 */
#include "widgets/drum_control_panel/DrumPatterns.h"

namespace {

// Converts UTF-8 literals into a QStringList, keeping their order.
QStringList words(std::initializer_list<const char*> names) {
  QStringList out;
  for (const char* name : names) out << QString::fromUtf8(name);
  return out;
}

}  // namespace

const QStringList& drumStyleArr1() {
  // A name's position in each list is its pattern index, so reordering or inserting entries
  // changes what every index means; this list has 30 patterns, indices 0 to 29.
  static const QStringList list = words(
      {"Rock 1",      "Rock 2",      "Rock 3",      "Rock 4",         "Rock 5",     "Classic Rock 1", "Classic Rock 2",
       "Classic Rock 3", "Hard Rock", "Garage Rock", "Prog Rock",     "Surf Rock",  "Rock5/4",        "Post Rock 1",
       "Post Rock 2", "Post Rock 3", "Punk 1",      "Punk 2",         "Punk 3",     "Punk 4",         "EMO",
       "Grunge",      "New Wave",    "Post Punk 1", "Post Punk 2",    "Hardcore",   "Metal 1",        "Metal 2",
       "Nu-Metal 1",  "Nu-Metal 2"});
  return list;
}

const QStringList& drumStyleArr2() {
  static const QStringList list = words(
      {"Blues 1", "Blues 2", "Blues 3", "Blues 4", "Swing", "Shuffle", "Shuffle 3/4", "Bluegrass", "Country", "Folk"});
  return list;
}

const QStringList& drumStyleArr3() {
  static const QStringList list =
      words({"Funk 1", "Funk 2", "Funk 3", "Funk 4", "Jazz Funk 1", "Jazz Funk 2", "Jazz Funk 3"});
  return list;
}

const QStringList& drumStyleArr4() {
  static const QStringList list =
      words({"Jazz 1", "Jazz 2", "Jazz 3", "Jazz 4", "Bossa Nova 1", "Bossa Nova 2", "Fusion"});
  return list;
}

const QStringList& drumStyleArr5() {
  static const QStringList list =
      words({"Pop 1", "Pop 2", "Pop 3", "Hip Hop 1", "Hip Hop 2", "Hip Hop 3", "Hip Hop Rock", "Pub"});
  return list;
}

const QStringList& drumStyleArr6() {
  static const QStringList list =
      words({"Electro1", "Electro2", "Electronic Pop", "Techno", "Trip-Hop", "Break Beat", "Drum&Bass"});
  return list;
}

const QStringList& drumStyleArr7() {
  static const QStringList list =
      words({"Latin 1", "Latin 2", "Latin 3", "Latin Pop 1", "Latin Pop 2", "Samba",     "Tango",
             "Beguine", "Ska",     "Polka",   "Waltz",       "Reggae 1",    "Reggae 2",  "Mazuke",
             "Musette", "March 1", "March 2", "March 3",     "New Age 1",   "New Age 2", "World"});
  return list;
}

const QStringList& drumStyleArr8() {
  static const QStringList list = words({"1/4", "2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "6/8", "7/8", "9/8"});
  return list;
}

const std::vector<DrumCategory>& drumCategories() {
  // The vector's positions are the category indices: Rock is 0 and Metronome is 7.
  static const std::vector<DrumCategory> categories{
      {QStringLiteral("Rock"), drumStyleArr1()},       {QStringLiteral("Blues"), drumStyleArr2()},
      {QStringLiteral("Funk"), drumStyleArr3()},       {QStringLiteral("Jazz"), drumStyleArr4()},
      {QStringLiteral("Pop"), drumStyleArr5()},        {QStringLiteral("Electronic"), drumStyleArr6()},
      {QStringLiteral("World"), drumStyleArr7()},      {QStringLiteral("Metronome"), drumStyleArr8()},
  };
  return categories;
}

std::optional<QString> getElementAtIndex(int category, int pattern) {
  const std::vector<DrumCategory>& categories = drumCategories();
  // For example, (7, 3) gives "4/4", while (8, 0) or (0, 30) give none.
  if (category < 0 || category >= static_cast<int>(categories.size())) return std::nullopt;
  const QStringList& patterns = categories[static_cast<std::size_t>(category)].patterns;
  if (pattern < 0 || pattern >= patterns.size()) return std::nullopt;
  return patterns.at(pattern);
}

int getIndexForElement(const std::vector<DrumCategory>& categories, const QString& name) {
  for (std::size_t c = 0; c < categories.size(); ++c) {
    // indexOf compares whole names exactly, and the first category holding the name wins.
    const qsizetype p = categories[c].patterns.indexOf(name);
    // For example, "Samba" is pattern 5 of category 6, giving (6 << 16) | 5 = 393221.
    if (p >= 0) return (static_cast<int>(c) << 16) | static_cast<int>(p);
  }
  return -1;
}
