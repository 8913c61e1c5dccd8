#pragma once
// The application's pictures, each drawn from simple shapes by a function of
// ours: an asset name (the path the application reads), the logical size the
// application shows it at, and the drawing on a square or rectangle of that
// logical size. The painter renders each at kScale times that size.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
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

// The painter states the drawings share: outlines only, in
// roundPen(colour, width)...
inline void setOutline(QPainter& p, QColor colour, qreal width) {
  p.setPen(roundPen(colour, width));
  p.setBrush(Qt::NoBrush);
}
// ...fills of `colour` only...
inline void setFill(QPainter& p, QColor colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
}
// ...or fills of `colour` whose corners a pen of it, `width` wide, rounds.
inline void setRoundedFill(QPainter& p, QColor colour, qreal width) {
  p.setPen(roundPen(colour, width));
  p.setBrush(colour);
}

// The open path through `points`, joined by straight lines.
inline QPainterPath polyline(const std::vector<QPointF>& points) {
  QPainterPath path;
  for (const QPointF& point : points) {
    if (path.elementCount() == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  return path;
}
// The same path closed back to its first point.
inline QPainterPath polygonPath(const std::vector<QPointF>& points) {
  QPainterPath path = polyline(points);
  path.closeSubpath();
  return path;
}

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
