#pragma once
// The application's pictures, each drawn from simple shapes by a function of
// ours: an asset name (the path the application reads), the logical size the
// application shows it at, and the drawing on a square or rectangle of that
// logical size. The painter renders each at kScale times that size.

#include <QPainter>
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

const std::vector<AssetDrawing>& assetDrawings();

// The main window's logo and the librarian's icons (LibrarianDrawings.cpp).
std::vector<AssetDrawing> librarianDrawings();
// The settings windows' pictures (SettingsDrawings.cpp).
std::vector<AssetDrawing> settingsDrawings();

// The Global EQ graph's background and handles (GlobalEQDrawings.cpp).
std::vector<AssetDrawing> globalEQDrawings();

// The connection page's device picture and first-run tips, which hold text
// (ConnectionDrawings.cpp).
std::vector<AssetDrawing> connectionDrawings();
