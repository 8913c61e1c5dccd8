#pragma once
// What the alert sheets build their content from: the column and rows of
// their layout, their colours and their button pictures.
//
// Threads: GUI thread only.

#include <QColor>
#include <QHBoxLayout>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"

// The buttons' pictures are compiled into the library; a static build must
// ask for them explicitly (outside any namespace).
inline void initSheetResources() {
  Q_INIT_RESOURCE(zr_AlertWidget);
  Q_INIT_RESOURCE(dialog_helper);
}

namespace sheet {

inline const QColor kGold = QColor::fromRgba(0xFFF4B755);
inline const QColor kLight = QColor::fromRgba(0xFFCCCCCC);
inline const QColor kPale = QColor::fromRgba(0xFFCECECE);
inline const QColor kDim = QColor::fromRgba(0xFF666666);
inline const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);
inline const QColor kUnderline = QColor::fromRgba(0xFF666666);
inline constexpr const char* kCancelPicture = "assets/image/common/window_bg_cancel.png";
inline constexpr const char* kOkPicture = "assets/image/common/window_bg_ok.png";

// The sheet's column: the sheet's padding, `top` above the first child.
inline QVBoxLayout* column(QWidget* sheet, int top) {
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(AlertSheet::kPadding, top, AlertSheet::kPadding, AlertSheet::kPadding);
  layout->setSpacing(0);
  return layout;
}

// A row appended to `column`.
inline QHBoxLayout* row(QVBoxLayout* column) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  column->addLayout(layout);
  return layout;
}

// Parts carry object names for tests and the gallery.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace sheet
