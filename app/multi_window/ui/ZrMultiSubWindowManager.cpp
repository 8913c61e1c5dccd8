/*
 * Reads the creation text (the third argument) as an ordered JSON object, picks the window's kind
 * from its "key" string and turns "data" into the model that kind needs before building the root
 * widget. Any error thrown on the way is caught, logged and turns into null.
 */
#include "multi_window/ui/ZrMultiSubWindowManager.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include "model/ZrJsonForm.h"
#include "model/ZrModelPreset.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "runtime/AppLog.h"

namespace {

using Json = nlohmann::ordered_json;

// The text a snapshot carried as a JSON string.
std::string embeddedText(const Json& data, const char* what) {
  if (!data.is_string()) throw ZrJsonFormError(std::string(what) + " is not a text");
  return data.get<std::string>();
}

}  // namespace

ZrGlobalSettingWindow* ZrMultiSubWindowManager::createWindowEntity(zr::Instance& instance,
                                                                   const QStringList& arguments) const {
  try {
    const QString text = arguments.value(2);
    // An empty text reads as an empty object, so "key", "title" and "data" all come through as
    // null JSON.
    const Json description = text.isEmpty() ? Json::object() : Json::parse(text.toStdString());
    if (!description.is_object()) throw ZrJsonFormError("the creation text is not a JSON object");
    const auto field = [&description](const char* key) {
      const auto found = description.find(key);
      // A missing field comes back as null JSON, so each is_string check below falls back to an
      // empty QString.
      return found == description.end() ? Json() : *found;
    };
    const Json key = field("key");
    const WindowKey windowKey =
        enumFromString(windowKeyTable(), key.is_string() ? QString::fromStdString(key.get<std::string>()) : QString());
    const Json title = field("title");
    const Json data = field("data");

    ZrGlobalSettingWindow::Models models;
    switch (windowKey) {
      case WindowKey::globalSettings:
        models.globalData = GlobalDataStructFromJson(data);
        break;
      case WindowKey::globalEQ:
        // EQ and preset data arrive as a JSON string whose text the model parses itself, while
        // global settings data is read as JSON directly.
        models.eqModel = ZrGlobalEQModel::fromJson(embeddedText(data, "the EQ data"));
        break;
      case WindowKey::patchSettings:
        models.preset = std::make_shared<ZrModelPreset>(ZrModelPreset::fromJson(embeddedText(data, "the preset data")));
        break;
      case WindowKey::globalFW:
      case WindowKey::globalAbout:
      case WindowKey::globalHistory:
        // These kinds carry no model, and their data is not read.
        break;
    }
    return new ZrGlobalSettingWindow(instance, windowKey,
                                     title.is_string() ? QString::fromStdString(title.get<std::string>()) : QString(),
                                     std::move(models));
  } catch (const std::exception& error) {
    qCWarning(zrLog).noquote() << QStringLiteral("The settings window could not be made: ") +
                                QString::fromUtf8(error.what());
    return nullptr;
  }
}
