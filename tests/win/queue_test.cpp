// Timers and the order in which the modal loop hands out messages.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/message_queue.h"

using winlayer::Message;
using winlayer::MessageQueue;
using winlayer::TimePoint;
using winlayer::TimerQueue;

namespace {

constexpr TimePoint Ms(double ms) { return static_cast<TimePoint>(ms * 1'000'000); }

// Fake window identities: the queue never dereferences them.
CWnd* const kMain = reinterpret_cast<CWnd*>(0x1000);
CWnd* const kAbout = reinterpret_cast<CWnd*>(0x2000);

// The due times a periodic timer fires at when the loop looks at `checks`.
std::vector<double> FiringsAt(std::uint32_t period, const std::vector<double>& checks) {
  TimerQueue q;
  q.Set(kMain, 0, period, 0);
  std::vector<double> fired;
  for (double t : checks)
    while (auto m = q.TakeDue(Ms(t))) fired.push_back(t);
  return fired;
}

TEST(Timers, FireOnAGridFromTheirStartWithoutDrift) {
  TimerQueue q;
  q.Set(kMain, 0, 30, Ms(5));
  EXPECT_FALSE(q.TakeDue(Ms(34.9)));
  // Late wake-ups do not push the later due times back.
  for (double t : {35.0, 66.0, 95.5, 125.0}) {
    auto m = q.TakeDue(Ms(t));
    ASSERT_TRUE(m) << t;
    EXPECT_EQ(m->message, WM_TIMER);
    EXPECT_EQ(m->wParam, 0u);
    EXPECT_EQ(m->wnd, kMain);
    EXPECT_FALSE(q.TakeDue(Ms(t)));
  }
  EXPECT_EQ(*q.NextDue(), Ms(155));
}

TEST(Timers, AFallenBehindTimerFiresOnceAndReturnsToItsGrid) {
  struct Case {
    std::vector<double> checks;
    std::vector<double> fired;
  };
  const Case cases[] = {
      {{30, 60, 90}, {30, 60, 90}},
      {{200}, {200}},                 // 6 due times missed: one firing, no burst
      {{200, 209, 210}, {200, 210}},  // then due again at 210, on the grid
      {{29.9, 30}, {30}},
  };
  for (const Case& c : cases) EXPECT_EQ(FiringsAt(30, c.checks), c.fired);
}

TEST(Timers, SetRestartsKillStopsAndKillingAStoppedTimerIsHarmless) {
  TimerQueue q;
  q.Set(kMain, 0, 30, 0);
  q.Set(kMain, 0, 30, Ms(20));  // restarted: the period counts from now
  EXPECT_FALSE(q.TakeDue(Ms(49)));
  EXPECT_TRUE(q.TakeDue(Ms(50)));
  EXPECT_TRUE(q.Kill(kMain, 0));
  EXPECT_FALSE(q.IsRunning(kMain, 0));
  EXPECT_FALSE(q.TakeDue(Ms(1000)));
  EXPECT_FALSE(q.NextDue());
  EXPECT_FALSE(q.Kill(kMain, 0));
  EXPECT_FALSE(q.Kill(kMain, 7));
}

TEST(Timers, IdsAndWindowsAreSeparateAndTheEarliestDueFiresFirst) {
  TimerQueue q;
  q.Set(kMain, 1, 1000, 0);
  q.Set(kMain, 0, 30, 0);
  q.Set(kAbout, 0, 30, 0);
  auto a = q.TakeDue(Ms(1000));
  auto b = q.TakeDue(Ms(1000));
  auto c = q.TakeDue(Ms(1000));
  ASSERT_TRUE(a && b && c);
  // Both 30 ms timers were due at 30 (the main one set first), the other at 1000.
  EXPECT_EQ(a->wnd, kMain);
  EXPECT_EQ(a->wParam, 0u);
  EXPECT_EQ(b->wnd, kAbout);
  EXPECT_EQ(c->wParam, 1u);
  q.KillAll(kMain);
  EXPECT_FALSE(q.IsRunning(kMain, 1));
  EXPECT_TRUE(q.IsRunning(kAbout, 0));
}

TEST(Timers, PeriodsBelowTheMinimumAreRaised) {
  TimerQueue q;
  q.Set(kMain, 3, 0, 0);
  EXPECT_FALSE(q.TakeDue(Ms(9.9)));
  EXPECT_TRUE(q.TakeDue(Ms(10)));
}

TEST(MessageOrder, InputFirstThenOneCoalescedPaintThenTimers) {
  MessageQueue q;
  q.Timers().Set(kMain, 0, 30, 0);
  q.Invalidate(kMain);
  q.Invalidate(kMain);  // many requests, one paint
  q.Invalidate(kAbout);
  q.PostInput(Message{kMain, WM_KEYDOWN, VK_RETURN, 0});
  q.PostInput(Message{kMain, WM_KEYUP, VK_RETURN, 0});

  std::vector<std::pair<CWnd*, UINT>> order;
  while (auto m = q.Next(Ms(40))) order.emplace_back(m->wnd, m->message);
  const std::vector<std::pair<CWnd*, UINT>> want = {{kMain, WM_KEYDOWN},
                                                    {kMain, WM_KEYUP},
                                                    {kMain, WM_PAINT},
                                                    {kAbout, WM_PAINT},
                                                    {kMain, WM_TIMER}};
  EXPECT_EQ(order, want);
}

TEST(MessageOrder, APaintRequestedByATimerComesBeforeTheNextTimer) {
  MessageQueue q;
  q.Timers().Set(kMain, 0, 10, 0);
  q.Timers().Set(kMain, 1, 10, 0);
  auto first = q.Next(Ms(10));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->message, WM_TIMER);
  q.Invalidate(kMain);  // the handler asked for a repaint
  auto second = q.Next(Ms(10));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->message, WM_PAINT);
  auto third = q.Next(Ms(10));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->message, WM_TIMER);
  EXPECT_EQ(third->wParam, 1u);
}

TEST(MessageOrder, WaitTimeSleepsUntilTheNextTimerOrForeverWithoutOne) {
  MessageQueue q;
  EXPECT_FALSE(q.WaitTime(0));  // nothing runs: only input can wake the loop
  q.Timers().Set(kMain, 0, 30, 0);
  EXPECT_EQ(*q.WaitTime(Ms(12)), Ms(18));
  EXPECT_EQ(*q.WaitTime(Ms(31)), 0);
  q.Invalidate(kMain);
  EXPECT_EQ(*q.WaitTime(0), 0);
}

TEST(MessageOrder, ValidateAndRemoveWindowForgetAWindow) {
  MessageQueue q;
  q.Invalidate(kMain);
  q.Validate(kMain);
  EXPECT_FALSE(q.IsInvalid(kMain));
  q.Invalidate(kAbout);
  q.PostInput(Message{kAbout, WM_KEYDOWN, VK_ESCAPE, 0});
  q.Timers().Set(kAbout, 0, 10, 0);
  q.RemoveWindow(kAbout);
  EXPECT_FALSE(q.Next(Ms(100)));
}

}  // namespace
