/*
 * Builds the Knob tab in the three-column frame, one column per quick knob. While the catalogue is
 * not ready, each column only logs kNotLoaded, and the empty frame is shown under the loading
 * spinner. Otherwise knobColumn works out the knob's targets, shown target, effect name and
 * parameter list. Picking a target or a parameter sends it at once and rebuilds the page with
 * redraw().
 */
#include "pages/main_window/preset_settings/KnobContent.h"

#include <QDebug>
#include <QVBoxLayout>

#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"

using namespace preset_settings;

QWidget* KnobContent::build(const ZrModelPreset& preset) {
  const bool ready = catalogue().isCatalogueReady();
  QWidget* frame = threeColumnFrame([&](int k, QVBoxLayout& rows) {
    if (!ready) {
      qInfo().noquote() << kNotLoaded;
      return;
    }
    // The frame's column index k, from 0 to 2, doubles as the knob index.
    const KnobColumn column = knobColumn(catalogue(), preset.qKnob, preset.slot, slotCount(), k, labels());
    qInfo().noquote() << QStringLiteral("param:%1").arg(column.parameter);
    qInfo().noquote() << QStringLiteral("module---:%1  --- eff:%2  --- param:%3")
                             .arg(column.effect.module)
                             .arg(column.effect.fxid)
                             .arg(column.parameters.shown);
    const QString number = QString::number(k + 1);
    rows.addWidget(columnTitle(text(u"Knob") + number));

    QStringList targetNames;
    std::vector<int> targetValues;
    for (const KnobChoice& choice : column.targets) {
      targetNames << choice.name;
      targetValues.push_back(choice.value);
    }
    // When shownTarget lies outside the list, the box shows the None label.
    auto* module = keep(choiceBox(instance_, targetNames, column.shownTarget, labels().none,
                                  [this, k, targetValues](int row) {
                                    // targetValues is captured by copy and built in the same order
                                    // as targetNames, so the picked row maps to the target value
                                    // from this build.
                                    presets().setKnobModule(k, targetValues[static_cast<std::size_t>(row)]);
                                    redraw();
                                  }));
    rows.addWidget(columnRow(text(u"Module") + QLatin1Char(' ') + number, module));
    rows.addWidget(columnRow(text(u"Effect") + QLatin1Char(' ') + number,
                             readOnlyBox(column.effectName.isEmpty() ? labels().none : column.effectName)));
    auto* parameter = keep(choiceBox(instance_, column.parameters.names, column.parameters.shown, labels().none,
                                     [this, k](int row) {
                                       // The picked row is sent unchanged as the knob's parameter
                                       // index.
                                       presets().setKnobParam(k, row);
                                       redraw();
                                     }));
    rows.addWidget(columnRow(text(u"Para") + QLatin1Char(' ') + number, parameter));
  });
  // The spinner covers the frame only while the catalogue is loading. The catalogue-loaded event
  // rebuilds the page without it.
  return ready ? frame : waitingOver(frame);
}
