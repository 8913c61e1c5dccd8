#pragma once

#include <array>

// The application's seven text sizes (12, 13, 14, 16, 20, 22, 26 logical
// pixels), each shifted by one offset taken from the "font_size" preference:
// 0 (larger) gives +2, 1 (normal) gives 0, 2 (smaller) gives -2, any other
// value 0. Until the preference has been applied the offset is 0.
//
// Thread safety: none; each window's runtime instance owns one scale and
// uses it on the GUI thread.
class TextSizeScale {
public:
    // One step of the scale, named after its base size.
    enum class Step { s12, s13, s14, s16, s20, s22, s26 };

    static constexpr std::array<double, 7> kBaseSizes{12, 13, 14, 16, 20, 22, 26};
    // Value to use when the preferences hold no "font_size".
    static constexpr int kDefaultFontSizePreference = 1;

    static double offsetForPreference(int fontSizePreference);

    void applyFontSizePreference(int fontSizePreference);
    double offset() const { return m_offset; }
    double size(Step step) const;

private:
    double m_offset = 0.0;
};
