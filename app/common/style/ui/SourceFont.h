#pragma once

#include <QFont>
#include <QStringList>
#include <QStringView>

// The font family the application calls "Source", resolved per language so
// that Han characters take the shapes their readers expect: Chinese reads
// Noto Sans CJK SC, Japanese Noto Sans CJK JP, any other language the
// platform's sans-serif UI font. Every list ends with both CJK faces, so
// that Chinese or Japanese names (presets, files) render in any language.
//
// localeName: "zh_CN", "ja_JP", "en_US", or a bare language code.
//
// Thread safety: GUI thread only (QFontDatabase).
QStringList sourceFontFamilies(QStringView localeName);

// The family the platform's generic sans-serif name stands for, resolved
// once per process. Where fontconfig answers (Linux) any thread may ask
// first, so the program resolves it beside its start-up; elsewhere the GUI
// thread only.
const QString& platformSansSerifFamily();

// Where that answer comes from fontconfig (Linux): reads the system's font
// configuration and resolves the family, on any thread, so that a thread of
// the program's start-up can do it while Qt starts. Elsewhere does nothing.
void loadPlatformFontConfiguration();

// The "Source" font for a locale at a size in logical pixels.
QFont sourceFont(QStringView localeName, double pixelSize);
