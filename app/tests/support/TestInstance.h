#pragma once
// An instance for tests: on a virtual clock, with its folders and
// preferences inside a temporary folder of its own.

#include <QTemporaryDir>

#include <memory>

#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

namespace zr::test {

struct TestInstance {
  // `picker` answers the window's file pickers (none: asking one throws);
  // `urlOpener` opens its web pages (none: nothing can be opened).
  explicit TestInstance(std::shared_ptr<zr::FilePicker> picker = nullptr, zr::UrlOpener urlOpener = {});
  ~TestInstance();

  zr::Instance& operator*() { return *instance; }
  zr::Instance* operator->() { return instance.get(); }

  QTemporaryDir dir;
  zr::VirtualClock clock;
  std::unique_ptr<zr::Instance> instance;
};

}  // namespace zr::test
