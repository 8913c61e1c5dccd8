#pragma once
// The application's pictures, each drawn from simple shapes by a function of
// ours: an asset name (the path the application reads), the logical size the
// application shows it at, and the drawing on a square or rectangle of that
// logical size. The painter renders each at kScale times that size.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

struct AssetDrawing {
  QString name;  // relative to app/, e.g. "assets/image/common/btn_close.png"
  QSize logicalSize;
  std::function<void(QPainter&)> draw;  // in logical coordinates
};

inline constexpr int kAssetScale = 2;

// The palette and the pen the drawings share.
inline const QColor kLightGrey(0xFFCCCCCCu);
inline const QColor kAmber(0xFFF4B755u);
inline const QColor kGreen(0xFF3DBA6Eu);
inline const QColor kCoral(0xFFEF6B5Eu);
inline QPen roundPen(QColor colour, qreal width) { return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

const std::vector<AssetDrawing>& assetDrawings();

// The main window's logo and the librarian's icons (LibrarianDrawings.cpp).
std::vector<AssetDrawing> librarianDrawings();
// The signal-chain editor's pictures (ChainDrawings.cpp).
std::vector<AssetDrawing> chainDrawings();
// The settings windows' pictures (SettingsDrawings.cpp).
std::vector<AssetDrawing> settingsDrawings();
// The preset strip's icons (PresetSettingsDrawings.cpp).
std::vector<AssetDrawing> presetSettingsDrawings();

// The app bar's drum and menu icons (AppBarDrawings.cpp).
std::vector<AssetDrawing> appBarDrawings();

// The Global EQ graph's background and handles (GlobalEQDrawings.cpp).
std::vector<AssetDrawing> globalEQDrawings();

// The connection page's device picture and first-run tips, which hold text
// (ConnectionDrawings.cpp).
std::vector<AssetDrawing> connectionDrawings();
