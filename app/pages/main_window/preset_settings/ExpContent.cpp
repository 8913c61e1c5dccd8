/*
 * Builds the page of one expression pedal, index_, as three target columns. For each column
 * expColumn derives, from the catalogue and the preset's exp data, the module choices, effect
 * name, parameter choices and limits; build logs them, then adds a module chooser, a read-only
 * effect box, a parameter chooser and, when the column shows limits, min and max sliders. A module
 * or parameter choice is written through setExpTarget and the page redraws; slider moves write
 * their limit without a redraw. Until the catalogue is ready the columns stay empty and the frame
 * is wrapped by waitingOver.
 */
#include "pages/main_window/preset_settings/ExpContent.h"

#include <QDebug>
#include <QVBoxLayout>

#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "zr_components_package/ui/zr_slider.h"

using namespace preset_settings;

ExpContent::ExpContent(zr::Instance& instance, int index, QWidget* parent)
    : PresetSettingsPage(instance, parent), index_(index) {}

QWidget* ExpContent::build(const ZrModelPreset& preset) {
  const bool ready = catalogue().isCatalogueReady();
  // Called once per target t with that column's layout; t counts from 0, and titles show t + 1.
  QWidget* frame = threeColumnFrame([&](int t, QVBoxLayout& rows) {
    // The column is left empty; the frame is wrapped below.
    if (!ready) {
      qInfo().noquote() << kNotLoaded;
      return;
    }
    const ExpColumn column = expColumn(catalogue(), preset.exp, preset.slot, slotCount(), index_, t, labels());
    qInfo().noquote() << QStringLiteral("param:%1").arg(column.parameter);
    qInfo().noquote() << QStringLiteral("value --- min:%1 -- max:%2 -- maxDisplay:%3 -- minDisplay:%4")
                             .arg(column.shownMin)
                             .arg(column.shownMax)
                             .arg(column.hi)
                             .arg(column.lo);
    qInfo().noquote() << QStringLiteral("module---:%1  --- eff:%2  --- param:%3")
                             .arg(column.effect.module)
                             .arg(column.effect.fxid)
                             .arg(column.parameters.shown);
    const QString number = QString::number(t + 1);
    rows.addWidget(columnTitle(text(u"Target ") + number));

    // Row 0 is "none", mapped to slot -1, and the chain's entries follow it. Example: modules in
    // slots 2 and 5 give slots {-1, 2, 5}, so choosing row 2 sends slot 5.
    QStringList moduleNames{labels().none};
    std::vector<int> moduleSlots{-1};
    for (const ChainEntry& entry : column.modules) {
      moduleNames << entry.name;
      moduleSlots.push_back(entry.slot);
    }
    const int e = index_;
    auto* module = keep(choiceBox(instance_, moduleNames, column.shownModule, labels().none,
                                  [this, e, t, moduleSlots](int row) {
                                    const int slot = moduleSlots[static_cast<std::size_t>(row)];
                                    qInfo().noquote() << QStringLiteral("slot:%1").arg(slot);
                                    presets().setExpTarget(e, t, slot);
                                    // The redraw builds the columns again, so the effect and
                                    // parameter lists follow the new module.
                                    redraw();
                                  }));
    rows.addWidget(columnRow(text(u"Module") + QLatin1Char(' ') + number, module));
    rows.addWidget(columnRow(text(u"Effect") + QLatin1Char(' ') + number,
                             readOnlyBox(column.effectName.isEmpty() ? labels().none : column.effectName)));
    // The target is captured so a parameter choice is sent with the same module target and the
    // chosen row.
    const int target = column.target;
    auto* parameter = keep(choiceBox(instance_, column.parameters.names, column.parameters.shown, labels().none,
                                     [this, e, t, target](int row) {
                                       presets().setExpTarget(e, t, target, row);
                                       redraw();
                                     }));
    rows.addWidget(columnRow(text(u"Para") + QLatin1Char(' ') + number, parameter));
    // Without limits the column ends after its parameter row.
    if (!column.showsLimits) return;

    // Builds one slider over the column's lo to hi range; the column is captured by reference and
    // used only during this call.
    const auto limit = [&](double value, bool isMin) {
      ZrSliderSettings settings;
      settings.min = column.lo;
      settings.max = column.hi;
      settings.value = value;
      settings.codeing = column.codeing;
      settings.inactiveColor = QColor::fromRgba(kValueBoxFill);
      settings.textColor = QColor(Qt::white);
      // The three targets' tracks are as long, whatever their values.
      settings.valueSlot = ZrSlider::kFieldWidth;
      // Each change is sent at once, and the page is not redrawn.
      settings.onChanged = [this, e, t, isMin](double changed) {
        if (isMin) {
          presets().setExpMinValue(e, t, changed);
        } else {
          presets().setExpMaxValue(e, t, changed);
        }
      };
      auto* slider = new ZrSlider(instance_, settings);
      slider->setObjectName(isMin ? QStringLiteral("minSlider") : QStringLiteral("maxSlider"));
      slider->setFixedSize(kValueBoxWidth, kValueBoxHeight);
      return slider;
    };
    rows.addWidget(columnRow(text(u"Min") + QLatin1Char(' ') + number, limit(column.shownMin, true)));
    rows.addWidget(columnRow(text(u"Max") + QLatin1Char(' ') + number, limit(column.shownMax, false)));
  });
  // Not ready: the empty frame is shown under waitingOver.
  return ready ? frame : waitingOver(frame);
}
