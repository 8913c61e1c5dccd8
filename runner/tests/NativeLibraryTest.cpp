// The program does not link the native library: it loads it after its first
// frame. This process does not link it either, so the application's look-up
// by name finds the functions only once the program's loading has run.

#include <gtest/gtest.h>

#include "NativeLibrary.h"
#include "common/usb_tools/ProcessSymbols.h"
#include "common/usb_tools/lib_tools.h"

namespace {

TEST(NativeLibrary, LoadedByItsFileNameItsFunctionsAreFoundByNameInTheProcess) {
  ASSERT_EQ(findProcessSymbol("InitDartApiDL"), nullptr) << "this test's process must not link the library";

  EXPECT_EQ(NativeLibrary::load(NativeLibrary::fileName()), QString());
  const ZrLibTools::Lookup lookup = ZrLibTools::processLookup();
  for (const char* name : ZrLibTools::kExportNames) EXPECT_NE(lookup(name), nullptr) << name;

  EXPECT_EQ(NativeLibrary::load(NativeLibrary::fileName()), QString()) << "a second load only counts it again";
}

TEST(NativeLibrary, AFileThatCannotBeLoadedGivesTheLoadersMessage) {
  const QString error = NativeLibrary::load(QStringLiteral("libZrNoSuchLibrary.so"));
  EXPECT_TRUE(error.contains(QStringLiteral("libZrNoSuchLibrary.so"))) << error.toStdString();
}

}  // namespace
