#include <gtest/gtest.h>

#include "platform/qt_timer.h"
#include "qt_event_loop.h"

namespace tevarro {
namespace {

// The reply time-out and every other one-shot of the core run on precise timers: the toolkit's
// default kind may end a 15 s wait after 14.3 s.
TEST(QtTimerTest, OneShotTimersArePreciseAndFireOnceOnTheEventLoop) {
  testing::TestApplication();
  QtTimerFactory factory;
  auto timer = factory.CreateTimer();
  auto* object = dynamic_cast<QObject*>(timer.get());
  ASSERT_NE(object, nullptr);
  auto* qt_timer = object->findChild<QTimer*>();
  ASSERT_NE(qt_timer, nullptr);
  EXPECT_EQ(qt_timer->timerType(), Qt::PreciseTimer);

  int fired = 0;
  timer->SetHandler([&] { ++fired; });
  timer->Start(1);
  EXPECT_TRUE(timer->IsActive());
  EXPECT_TRUE(testing::RunEventsUntil([&] { return fired == 1; }));
  EXPECT_FALSE(timer->IsActive());
  EXPECT_EQ(qt_timer->timerType(), Qt::PreciseTimer);
}

}  // namespace
}  // namespace tevarro
