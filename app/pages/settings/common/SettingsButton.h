#pragma once
// The flat button of the settings pages ("Know More", "Update", browse): a
// fixed size, background 0xFF444547 with corner radius 2, and either a
// centred text in the page's text colour or a picture inset in it.
//
// Threads: GUI thread only.

#include <QPixmap>
#include <QPushButton>

#include <optional>

// The settings pages' scroll bars.
inline constexpr QRgb kScrollBarColour = 0xFF404040;

class SettingsButton final : public QPushButton {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFF444547;
  static constexpr int kRadius = 2;

  SettingsButton(QSize size, QWidget* parent = nullptr);
  // The picture inset by `inset` on every side.
  void setPicture(QPixmap picture, int inset);
  // The text's colour; the page's text colour until set.
  void setTextColour(QColor colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  int inset_ = 0;
  std::optional<QColor> textColour_;
};

// The page's text field look: background 0xFF444547, radius 2.
void paintSettingsField(QPainter& painter, const QRectF& rect);

// The settings pages' pictures are compiled into the library; a static
// build must ask for them before the first look-up.
void initSettingsPagesResources();
