#pragma once

// Namespace-like home of the application's font library. It carries nothing:
// text sizes come from TextSizeScale (text_size_scale.h) and the "Source"
// family from sourceFont() (source_font.h).
class ZrFonts {};
