/*
 * The same scale without change notices: the offset is a plain double, and size() adds it to the
 * step's base, so s12 under preference 2 gives 10.
 */
#include "common/style/text_size_scale.h"

#include <cstddef>

double TextSizeScale::offsetForPreference(int fontSizePreference)
{
    switch (fontSizePreference) {
    case 0:
        return 2.0;
    case 2:
        return -2.0;
    default:
        return 0.0;
    }
}

void TextSizeScale::applyFontSizePreference(int fontSizePreference)
{
    m_offset = offsetForPreference(fontSizePreference);
}

double TextSizeScale::size(Step step) const
{
    return kBaseSizes[static_cast<std::size_t>(step)] + m_offset;
}
