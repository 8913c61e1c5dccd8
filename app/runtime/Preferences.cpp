/*
 * Reads and writes the application's preferences through a QSettings INI store and turns the
 * stored text into typed values. The private number() and text() helpers return nothing for a
 * missing key, and number() also returns nothing for text that is not a finite number. Each public
 * getter then falls back to its own default. The setters write through the same store, and sync()
 * writes any pending changes to the file.
 */
#include "runtime/Preferences.h"

#include <QStandardPaths>

#include <cmath>

namespace zr {

Preferences::Preferences(const QString& filePath) : settings_(filePath, QSettings::IniFormat) {}

QString Preferences::defaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/preferences.ini";
}

std::optional<double> Preferences::number(const char* key) const {
  const QVariant value = settings_.value(key);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  // Going through the trimmed string reads both values stored by setValue and hand-edited text, so
  // " 1400 " gives 1400 while "wide", "nan" or "inf" give nothing.
  const double result = value.toString().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(result)) return std::nullopt;
  return result;
}

std::optional<QString> Preferences::text(const char* key) const {
  const QVariant value = settings_.value(key);
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

double Preferences::windowWidth() const {
  const auto value = number(PreferenceKey::kWindowWidth);
  // A size of zero or below is treated like a missing one, so a stored -5 gives
  // kDefaultWindowWidth.
  return value && *value > 0 ? *value : kDefaultWindowWidth;
}

double Preferences::windowHeight() const {
  const auto value = number(PreferenceKey::kWindowHeight);
  return value && *value > 0 ? *value : kDefaultWindowHeight;
}

bool Preferences::firstInstallation() const {
  const auto value = text(PreferenceKey::kFirstInstallation);
  if (!value) return true;
  const QString v = value->trimmed().toLower();
  if (v == "false" || v == "0") return false;
  if (v == "true" || v == "1") return true;
  // Text that is neither a false nor a true spelling, such as "yes", counts as true, the same as a
  // missing key.
  return true;
}

std::optional<QString> Preferences::softwareLanguage() const { return text(PreferenceKey::kSoftwareLanguage); }

std::optional<QString> Preferences::softwareLanguageCountry() const {
  return text(PreferenceKey::kSoftwareLanguageCountry);
}

int Preferences::fontSize() const {
  const auto value = number(PreferenceKey::kFontSize);
  // Only whole numbers no larger than 1e6 in size are accepted, which keeps the cast to int in
  // range: 1.5 or 2e9 give kDefaultFontSize, while 7 is returned unchanged.
  if (!value || *value != std::floor(*value) || std::fabs(*value) > 1e6) return kDefaultFontSize;
  return static_cast<int>(*value);
}

void Preferences::setWindowSize(double width, double height) {
  settings_.setValue(PreferenceKey::kWindowWidth, width);
  settings_.setValue(PreferenceKey::kWindowHeight, height);
}

void Preferences::setFirstInstallation(bool value) { settings_.setValue(PreferenceKey::kFirstInstallation, value); }

void Preferences::setSoftwareLanguage(const QString& language, const QString& country) {
  settings_.setValue(PreferenceKey::kSoftwareLanguage, language);
  // The key is removed rather than stored empty, so softwareLanguageCountry() then returns nothing
  // instead of an empty string.
  if (country.isEmpty()) {
    settings_.remove(PreferenceKey::kSoftwareLanguageCountry);
  } else {
    settings_.setValue(PreferenceKey::kSoftwareLanguageCountry, country);
  }
}

void Preferences::sync() { settings_.sync(); }

}  // namespace zr
