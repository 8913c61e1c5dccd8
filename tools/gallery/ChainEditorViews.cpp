// The signal-chain editor in the connected main window, on the native
// library's virtual device: its chain as loaded and edited (long names in
// three languages), drags hovering over a module, and its menus.

#include <QApplication>
#include <QMouseEvent>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"
#include "pages/main_window/effect_chain/ChainDrag.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/effect_chain/EffectMenuWidget.h"
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"
#include "runtime/Instance.h"

namespace {

// Null when the connected main window could not be shown; otherwise the first chain widget found
// under the stage's window.
ZrEffectChainWidget* showChain(GalleryStage& stage) {
  if (!showConnected(stage)) return nullptr;
  return stage.window().findChild<ZrEffectChainWidget*>();
}

// Looked up through the instance at every call instead of being held by the views.
EffectController& chainOf(GalleryStage& stage) { return stage.instance().controllers().find<EffectController>(); }

// A fuller chain than the factory preset's, as a user builds it.
void buildChain(GalleryStage& stage) {
  // Adds the five modules one after another, with 300 ms of stage time after each so the editor
  // takes it in.
  for (const char* type : {"DRV", "AMP", "CAB", "DLY", "RVB"}) {
    chainOf(stage).addEffect(chainOf(stage).newEffect(QString::fromLatin1(type)));
    stage.run(300);
  }
  stage.run(2500);  // the toasts have gone
}

// `button` is the button that changed and `held` the buttons down after the event: a press passes
// Left and Left, a move passes NoButton and Left. sendEvent delivers it synchronously.
void mouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Drags bar button `typeId` over module `q`, the picture's left edge
// `offset` px from the module's, and holds it there.
void hoverFromBar(GalleryStage& stage, ZrEffectChainWidget& chain, int typeId, int q, double offset) {
  EffectMenuButton* button = chain.moduleBar()->buttons().at(static_cast<size_t>(typeId));
  // The grab point inside the button is also added to each target x, so the picture's left edge
  // falls `offset` px from the module's left edge.
  const QPointF grab(20, 17);
  mouse(button, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  // A move with the left button held, 20 px right and 40 px up; when no drag has started after it,
  // ChainDrag::active gives null and both moves below are skipped.
  mouse(button, QEvent::MouseMove, grab + QPointF(20, -40), Qt::NoButton, Qt::LeftButton);
  EffectItem* target = chain.items().at(static_cast<size_t>(q));
  // Global y of the top of the target module's picture, so the dragged picture lines up with it
  // vertically.
  const double y = target->mapToGlobal(QPointF(0, target->pictureRect().top())).y();
  if (ChainDrag* drag = ChainDrag::active()) drag->moveTo(QPointF(target->moduleLeft() + offset + grab.x(), y));
  stage.run(400);
  // The same move again after 400 ms of stage time, then 100 ms more before the view is taken.
  if (ChainDrag* drag = ChainDrag::active()) drag->moveTo(QPointF(target->moduleLeft() + offset + grab.x(), y));
  stage.run(100);
}

// The fuller chain, in `locale`, with a user IR named by one long word in
// the third place: the names take two lines, broken between words, and the
// word wider than its line is cut with an ellipsis.
void longNames(GalleryStage& stage, const char* locale) {
  // Set before anything is built, so the modules and the renamed IR are worded in this locale.
  stage.instance().locale().set(QString::fromLatin1(locale));
  buildChain(stage);
  auto& model = stage.instance().singletons().get<ZrModelPresetControl>();
  // One word with no spaces, so there is no place inside it for a line break.
  model.renameUserIr(0, QStringLiteral("CathedralRoom412"));
  stage.run(500);
  // Index 2 is the third place; the 2500 ms run after it lets the toasts go.
  chainOf(stage).coverEffect(chainOf(stage).newEffect(QStringLiteral("IR")), 2);
  stage.run(2500);
  // Selected so that the model editor shows the IR.
  chainOf(stage).setCurrentIndex(2);
  stage.run(500);
}

// `then` runs only when the chain widget was found and `then` is not empty.
GalleryView chainView(const char* name, std::function<void(GalleryStage&, ZrEffectChainWidget&)> then) {
  return {QString::fromLatin1(name), true, QStringLiteral("virtual"), [then](GalleryStage& stage) {
            ZrEffectChainWidget* chain = showChain(stage);
            if (chain && then) then(stage, *chain);
          }};
}

}  // namespace

std::vector<GalleryView> chainEditorViews() {
  return {
      chainView("chain-editor",
                [](GalleryStage& stage, ZrEffectChainWidget& chain) {
                  buildChain(stage);
                  // Selects index 4, the fifth module, and asks the chain to repaint.
                  chainOf(stage).setCurrentIndex(4);
                  chain.update();
                  stage.run(100);
                }),
      chainView("chain-long-names", [](GalleryStage& stage, ZrEffectChainWidget&) { longNames(stage, "en_US"); }),
      chainView("chain-long-names-ja", [](GalleryStage& stage, ZrEffectChainWidget&) { longNames(stage, "ja_JP"); }),
      chainView("chain-long-names-zh", [](GalleryStage& stage, ZrEffectChainWidget&) { longNames(stage, "zh_CN"); }),
      chainView("chain-editor-empty",
                [](GalleryStage& stage, ZrEffectChainWidget&) {
                  // Re-reads the effect list on each pass, because every removeEffect shortens it,
                  // and always removes its first entry until none is left.
                  while (!chainOf(stage).effects.empty()) {
                    chainOf(stage).removeEffect(chainOf(stage).effects.front());
                    stage.run(300);
                  }
                  stage.run(2500);
                }),
      chainView("chain-drag-insert",
                [](GalleryStage& stage, ZrEffectChainWidget& chain) {
                  buildChain(stage);
                  // Offset −40 puts the picture 40 px left of module 3, with the pointer at
                  // moduleLeft − 20; the replace view below uses 0, with the pointer at moduleLeft
                  // + 20.
                  hoverFromBar(stage, chain, 8, 3, -40);
                }),
      chainView("chain-drag-replace",
                [](GalleryStage& stage, ZrEffectChainWidget& chain) {
                  buildChain(stage);
                  hoverFromBar(stage, chain, 8, 3, 0);
                }),
      chainView("chain-module-menu",
                [](GalleryStage& stage, ZrEffectChainWidget& chain) {
                  buildChain(stage);
                  EffectItem* item = chain.items().at(4);
                  // Only a press is sent and no release, so the module menu is still open when the
                  // view is taken.
                  mouse(item, QEvent::MouseButtonPress, QPointF(item->pictureRect().center()), Qt::RightButton,
                        Qt::RightButton);
                  stage.run(400);
                }),
      chainView("chain-add-menu",
                [](GalleryStage& stage, ZrEffectChainWidget& chain) {
                  ChainHalfArea* area = chain.rightArea();
                  // A point 160 px left of the right area's right edge and 120 px down, mapped to
                  // global coordinates for the menu.
                  const QPoint at = area->mapToGlobal(QPoint(area->width() - 160, 120));
                  area->openMenu(at);
                  stage.run(400);
                }),
      chainView("model-editor-delete-zone",
                [](GalleryStage& stage, ZrEffectChainWidget& chain) {
                  buildChain(stage);
                  EffectItem* item = chain.items().at(2);
                  const QPointF grab(item->pictureRect().center());
                  mouse(item, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
                  // A press and a 30 px move on the third module to start a drag, which is then
                  // moved over the middle of the model editor.
                  mouse(item, QEvent::MouseMove, grab + QPointF(30, 0), Qt::NoButton, Qt::LeftButton);
                  auto* editor = stage.window().findChild<ZrAlgorithmModelEdit*>();
                  // Skipped when no drag started or the window has no model editor.
                  if (ChainDrag* drag = ChainDrag::active(); drag && editor) {
                    drag->moveTo(editor->mapToGlobal(QPointF(editor->width() / 2.0, editor->height() / 2.0)));
                  }
                  stage.run(300);
                }),
      chainView("model-editor-ir",
                [](GalleryStage& stage, ZrEffectChainWidget&) {
                  chainOf(stage).coverEffect(chainOf(stage).newEffect(QStringLiteral("IR")), 1);
                  stage.run(500);
                  chainOf(stage).setCurrentIndex(1);
                  stage.run(2500);
                }),
      chainView("model-editor-clone-menu",
                [](GalleryStage& stage, ZrEffectChainWidget&) {
                  // A CLONE module in the third place, selected, and given 2500 ms so the toasts
                  // are gone before the menu opens.
                  chainOf(stage).coverEffect(chainOf(stage).newEffect(QStringLiteral("CLONE")), 2);
                  stage.run(500);
                  chainOf(stage).setCurrentIndex(2);
                  stage.run(2500);
                  if (auto* editor = stage.window().findChild<ZrAlgorithmModelEdit*>()) {
                    ModelList* list = editor->modelList();
                    // Opens the clone menu for row 2 at the centre of that row of the model list,
                    // in global coordinates.
                    editor->openCloneMenu(2, list->mapToGlobal(list->rowRect(2).center()));
                  }
                  stage.run(400);
                }),
  };
}
