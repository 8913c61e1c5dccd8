/*
 * Builds the app bar as one horizontal row: the logo 5 in from the left, a stretch, then the drum
 * panel and the menu button, each followed by 10 of spacing, all vertically centred.
 */
#include "pages/main_window/ZrAppBar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/drum_control_panel/ui/ZrDrumWidget.h"
#include "widgets/menu/ui/ZrMenuButton.h"

ZrAppBar::ZrAppBar(zr::Instance& instance, QWidget* parent) : QWidget(parent) {
  // The fixed height of 70 keeps taller children from growing the bar.
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addSpacing(5);
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setFixedSize(kLogoWidth, kLogoHeight);
  logo->setAlignment(Qt::AlignCenter);
  // Fitted inside its box with its proportions kept, whatever they are.
  logo->setPixmap(zr::assetPixmap(instance.assets(), QString::fromLatin1(kLogo), QSize(kLogoWidth, kLogoHeight),
                                  Qt::KeepAspectRatio));
  logo_ = logo;
  row->addWidget(logo_, 0, Qt::AlignVCenter);
  // The stretch takes all spare width, which pushes the drum panel and the menu to the right edge.
  row->addStretch(1);
  drum_ = new ZrDrumWidget(instance, this);
  row->addWidget(drum_, 0, Qt::AlignVCenter);
  row->addSpacing(10);
  menu_ = new ZrMenuButton(instance, this);
  row->addWidget(menu_, 0, Qt::AlignVCenter);
  row->addSpacing(10);
}
