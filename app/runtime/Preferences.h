#pragma once
// The key-value preferences store, with typed access to the keys the
// application uses. Stored in an INI file; a value that is missing or cannot
// be read as its type gives the key's default.
//
// Threads: GUI thread only.

#include <QSettings>
#include <QString>

#include <optional>

namespace zr {

namespace PreferenceKey {
inline constexpr char kWindowWidth[] = "window_width";
inline constexpr char kWindowHeight[] = "window_height";
inline constexpr char kFirstInstallation[] = "firstInstallation";
inline constexpr char kSoftwareLanguage[] = "software_language";
inline constexpr char kSoftwareLanguageCountry[] = "software_language_country";
inline constexpr char kFontSize[] = "font_size";
}  // namespace PreferenceKey

class Preferences {
 public:
  static constexpr double kDefaultWindowWidth = 1400.0;
  static constexpr double kDefaultWindowHeight = 740.0;
  static constexpr int kDefaultFontSize = 1;

  // The store in `filePath` (created on the first write).
  explicit Preferences(const QString& filePath);
  // The user's own store in the platform's configuration folder.
  static QString defaultFilePath();

  double windowWidth() const;
  double windowHeight() const;
  bool firstInstallation() const;
  std::optional<QString> softwareLanguage() const;
  std::optional<QString> softwareLanguageCountry() const;
  // 0, 1 or 2 for larger, normal or smaller text; other stored numbers are
  // returned as they are for the caller to treat.
  int fontSize() const;

  void setWindowSize(double width, double height);
  void setFirstInstallation(bool value);
  // An empty country removes the key.
  void setSoftwareLanguage(const QString& language, const QString& country);

  // Writes pending changes to the file.
  void sync();

 private:
  std::optional<double> number(const char* key) const;
  std::optional<QString> text(const char* key) const;

  mutable QSettings settings_;
};

}  // namespace zr
