/*
 * Tests the observable value holder. Listeners added with onChanged receive the new value on each
 * set that differs from the current one. Edits made through mutableValue notify only when refresh
 * is called. A cancelled Subscription receives no further calls, even when another listener
 * cancels it during the same notification.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

#include "runtime/Observable.h"

using zr::Observable;

TEST(Observable, NotifiesOnAChangeButNotOnAnEqualValue) {
  Observable<QString> text(QStringLiteral("All"));
  std::vector<QString> seen;
  auto subscription = text.onChanged([&](const QString& v) { seen.push_back(v); });
  // Setting the value it already holds ("All") notifies nothing, and repeating "Rock" adds
  // nothing, so only the two real changes are seen.
  text.set(QStringLiteral("All"));
  text.set(QStringLiteral("Rock"));
  text.set(QStringLiteral("Rock"));
  text.set(QStringLiteral("All"));
  EXPECT_EQ(seen, (std::vector<QString>{"Rock", "All"}));
  EXPECT_EQ(text.value(), "All");
}

TEST(Observable, RefreshNotifiesAfterAnInPlaceChange) {
  Observable<QStringList> rows;
  int notifications = 0;
  auto subscription = rows.onChanged([&](const QStringList&) { ++notifications; });
  // Edits through mutableValue go around the change check and send no notification until refresh
  // is called.
  rows.mutableValue().append(QStringLiteral("01-A"));
  EXPECT_EQ(notifications, 0);
  rows.refresh();
  EXPECT_EQ(notifications, 1);
}

TEST(Observable, CancelledListenerIsNotCalledAgainEvenMidNotification) {
  Observable<int> value(0);
  std::vector<int> first, second;
  zr::Subscription secondSubscription;
  auto firstSubscription = value.onChanged([&](const int& v) {
    first.push_back(v);
    // Cancelling from inside the first listener keeps the second from running for this same set,
    // so second stays empty across both sets.
    secondSubscription.cancel();
  });
  secondSubscription = value.onChanged([&](const int& v) { second.push_back(v); });
  value.set(1);
  value.set(2);
  EXPECT_EQ(first, (std::vector<int>{1, 2}));
  EXPECT_TRUE(second.empty());
}
