/*
 * Tests two platform-facing services. AssetLoader reads a relative asset name from the first of
 * its ordered root directories that holds it, whatever the working directory, and refuses names
 * that could leave a root. UrlOpener passes only http or https URLs with a host to an injected
 * launch function and reports that function's result. Each test builds its files in QTemporaryDir
 * directories that are removed when the test ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

#include "runtime/AssetLoader.h"
#include "runtime/UrlOpener.h"

using zr::AssetLoader;
using zr::UrlOpener;

namespace {

// Creates the parent directories first, since QFile does not create them. A failed open aborts the
// current test through ASSERT_TRUE, which requires this helper to return void.
void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

}  // namespace

TEST(AssetLoader, ReadsFromTheFirstRootHoldingTheAssetWhateverTheWorkingDirectory) {
  QTemporaryDir bundled, installed, elsewhere;
  writeFile(installed.filePath("assets/alg/alg_data.json"), "{\"installed\":1}");
  writeFile(bundled.filePath("assets/wavs/nam_input_wav.wav"), "RIFF");
  // The same wav name exists in both roots. The bundled root is listed first, so its "RIFF"
  // content must win over "other".
  writeFile(installed.filePath("assets/wavs/nam_input_wav.wav"), "other");
  writeFile(elsewhere.filePath("assets/alg/alg_data.json"), "{\"cwd\":1}");
  AssetLoader loader({bundled.path(), installed.path()});

  const QString before = QDir::currentPath();
  // The working directory is moved to a tree holding a different alg_data.json, so the catalogue
  // must come from the installed root and not from the working directory. The old directory is
  // restored before any assertion can return early.
  QDir::setCurrent(elsewhere.path());
  const auto catalogue = loader.read(QStringLiteral("assets/alg/alg_data.json"));
  const auto wav = loader.read(QStringLiteral("assets/wavs/nam_input_wav.wav"));
  QDir::setCurrent(before);

  ASSERT_TRUE(catalogue.ok()) << catalogue.error.toStdString();
  EXPECT_EQ(catalogue.data, "{\"installed\":1}");
  EXPECT_EQ(wav.data, "RIFF");
}

TEST(AssetLoader, MissingAssetIsAnErrorNamingIt) {
  QTemporaryDir root;
  const auto result = AssetLoader({root.path()}).read(QStringLiteral("assets/image/common/btn_close.png"));
  EXPECT_FALSE(result.ok());
  // The error text must contain the requested name so a failure can be traced to the missing
  // asset.
  EXPECT_TRUE(result.error.contains("assets/image/common/btn_close.png")) << result.error.toStdString();
}

TEST(AssetLoader, NamesThatCouldLeaveTheAssetRootAreRefused) {
  QTemporaryDir root;
  writeFile(root.filePath("secret"), "x");
  writeFile(root.filePath("assets/image/notice bar_icon_success.png"), "png");
  // The root is the assets subdirectory, so "secret" sits one level above it and any name that
  // reaches it leaves the root.
  AssetLoader loader({root.filePath("assets")});
  // The refused forms are parent references with either separator, an absolute path, a Qt resource
  // path, the empty name, a doubled slash and a leading "./". The last two are refused even though
  // they point at an existing file.
  for (const char* name : {"../secret", "image/../../secret", "/etc/passwd", ":/x", "image\\..\\..\\secret", "",
                           "image//notice bar_icon_success.png", "./image/notice bar_icon_success.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(loader.read(QString::fromUtf8(name)).ok());
  }
  // The same file named in its plain form, space included, is accepted, so the refusals above come
  // from the form of the name and not from the file.
  EXPECT_TRUE(loader.read(QStringLiteral("image/notice bar_icon_success.png")).ok());
}

TEST(UrlOpener, OpensOnlyHttpAndHttpsAddressesWithAHost) {
  std::vector<QUrl> launched;
  UrlOpener opener([&](const QUrl& url) {
    launched.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  };
  // Scheme matching ignores case. Other schemes, an http URL without a host, a bare host without a
  // scheme and the empty URL are refused.
  const Case cases[] = {
      {"https://example.com/manual", true}, {"http://example.com", true},  {"HTTPS://example.com", true},
      {"file:///etc/passwd", false},        {"javascript:alert(1)", false}, {"mailto:someone@example.com", false},
      {"ftp://example.com", false},         {"http://", false},            {"example.com", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    launched.clear();
    const QUrl url(QString::fromUtf8(c.url));
    EXPECT_EQ(opener.canOpen(url), c.opens);
    EXPECT_EQ(opener.open(url), c.opens);
    // canOpen does not launch: an accepted URL passes through both canOpen and open yet reaches
    // the launch function once, and a refused one never reaches it.
    EXPECT_EQ(launched.size(), c.opens ? 1u : 0u);
  }
}

TEST(UrlOpener, ReportsAFailureOfThePlatformAndOpensNothingWithoutOne) {
  const QUrl page(QStringLiteral("https://example.com"));
  // open returns what the launch function returns, so a refusal by the platform shows up as false.
  EXPECT_FALSE(UrlOpener([](const QUrl&) { return false; }).open(page));
  // A default-constructed opener has no launch function and refuses even a valid https address.
  EXPECT_FALSE(UrlOpener().canOpen(page));
  EXPECT_FALSE(UrlOpener().open(page));
}
