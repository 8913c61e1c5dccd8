#pragma once

// Namespace-like home of the application's font library. It carries nothing:
// text sizes come from TextSizeScale (TextSizeScale.h) and the "Source"
// family from sourceFont() (SourceFont.h).
class ZrFonts {};
