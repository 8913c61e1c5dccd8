#pragma once
// What a firmware update's progress dialog showed, one text per change:
// one-decimal percentages that only grow.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace zr::test {

inline void expectGrowingPercentages(const std::vector<QString>& texts) {
  ASSERT_GE(texts.size(), 3u);
  const QRegularExpression percentage(QStringLiteral("^\\d{1,3}\\.\\d%$"));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(percentage.match(texts[i]).hasMatch()) << texts[i].toStdString();
    if (i > 0) {
      EXPECT_GT(texts[i].chopped(1).toDouble(), texts[i - 1].chopped(1).toDouble());
    }
  }
}

}  // namespace zr::test
