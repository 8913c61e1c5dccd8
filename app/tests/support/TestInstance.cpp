/*
 * Builds the Instance for tests from a config that points at this object's virtual clock and at
 * support, tmp and preferences paths inside its own temporary directory.
 */
#include "TestInstance.h"

namespace zr::test {

TestInstance::TestInstance(std::shared_ptr<zr::FilePicker> picker, zr::UrlOpener urlOpener) {
  zr::InstanceConfig config;
  config.clock = &clock;
  config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
  config.preferencesFile = dir.filePath("preferences.ini");
  config.filePicker = std::move(picker);
  config.urlOpener = std::move(urlOpener);
  instance = std::make_unique<zr::Instance>(std::move(config));
}

TestInstance::~TestInstance() { instance.reset(); }

}  // namespace zr::test
