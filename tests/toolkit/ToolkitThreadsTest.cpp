// Posting and sending to windows from other threads (the worker and the filter monitor do).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ToolkitFixture.h"
#include "WindowHandle.h"

using namespace LumoUI;

namespace {

constexpr UINT kRecord = WM_USER + 1;
constexpr UINT kDouble = WM_USER + 2;

class EchoDialog : public MDialog {
 public:
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kRecord) {
      received.push_back(static_cast<int>(wParam));
      return 1;
    }
    if (msg == kDouble) {
      onWindowThread = std::this_thread::get_id() == windowThread;
      return static_cast<LRESULT>(wParam * 2);
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }
  std::vector<int> received;  // window thread only
  std::thread::id windowThread = std::this_thread::get_id();
  bool onWindowThread = false;
};

}  // namespace

TEST(ToolkitWindowThreads, PostedMessagesArriveInOrderOnTheWindowThread) {
  EchoDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 100, 100);
  constexpr int kCount = 2000;
  std::atomic<int> failures{0};
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) failures += PostMessageW(hwnd, kRecord, static_cast<WPARAM>(i), 0) ? 0 : 1;
  });
  EXPECT_TRUE(Headless::PumpUntil([&] { return dlg.received.size() == static_cast<size_t>(kCount); }, 10000));
  worker.join();
  EXPECT_EQ(failures.load(), 0);
  for (int i = 0; i < static_cast<int>(dlg.received.size()); ++i) ASSERT_EQ(dlg.received[i], i);
  dlg.DestroyWindow();
}

TEST(ToolkitWindowThreads, SendFromAnotherThreadWaitsForTheAnswer) {
  EchoDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 100, 100);
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] { answer = SendMessageW(hwnd, kDouble, 21, 0); });
  EXPECT_TRUE(Headless::PumpUntil([&] { return answer.load() != -1; }, 10000));
  worker.join();
  EXPECT_EQ(answer.load(), 42);
  EXPECT_TRUE(dlg.onWindowThread) << "handled on the window thread";
  dlg.DestroyWindow();
}

TEST(ToolkitWindowThreads, SenderIsReleasedWhenTheWindowDies) {
  EchoDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 100, 100);
  std::mutex lock;
  std::condition_variable returned;
  LRESULT answer = -1;  // guarded by lock
  std::thread worker([&] {
    LRESULT r = SendMessageW(hwnd, kDouble, 21, 0);
    std::lock_guard<std::mutex> l(lock);
    answer = r;
    returned.notify_all();
  });
  // The window thread does not pump here, so the send stays queued until the window dies.
  while (WindowHandle::WaitingSenders(hwnd) == 0) std::this_thread::yield();
  dlg.DestroyWindow();
  bool released;
  {
    // The window's end answers the sender before DestroyWindow returns; the time limit only
    // turns a sender left waiting into a failure instead of a hang.
    std::unique_lock<std::mutex> l(lock);
    released = returned.wait_for(l, std::chrono::seconds(30), [&] { return answer != -1; });
  }
  EXPECT_TRUE(released) << "the waiting sender was released by the window's end";
  if (!released) Headless::PumpUntil([&] { return WindowHandle::WaitingSenders(hwnd) == 0; }, 10000);
  worker.join();
  EXPECT_EQ(answer, 0) << "answered by the window's end, not by the window";
  EXPECT_FALSE(dlg.onWindowThread) << "the message was never handled";
  EXPECT_EQ(WindowHandle::WaitingSenders(hwnd), 0u);
  EXPECT_EQ(SendMessageW(hwnd, kDouble, 21, 0), 0) << "a send to a dead window returns at once";
}

TEST(ToolkitWindowThreads, OtherThreadsMayInvalidateAndEnable) {
  EchoDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 100, 100);
  Headless::Snapshot(hwnd);
  int paints = Headless::PaintCount(hwnd);
  std::atomic<int> enableResult{-1};
  std::thread worker([&] {
    CRect r(10, 10, 20, 20);
    dlg.InvalidateRect(&r, 0);
    enableResult = EnableWindow(hwnd, 0);  // waits for the window thread
  });
  EXPECT_TRUE(Headless::PumpUntil([&] { return enableResult.load() != -1; }, 10000));
  worker.join();
  Headless::Pump();
  EXPECT_GT(Headless::PaintCount(hwnd), paints);
  EXPECT_EQ(IsWindowEnabled(hwnd), 0);
  dlg.DestroyWindow();
}

TEST(ToolkitWindowThreads, WorkerMayRetitleAControlWhileTheWindowPaints) {
  EchoDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 200, 60);
  auto* text = static_cast<MText*>(dlg.CreateControl("MText", 5, CRect(0, 0, 200, 60), "start", 1, 1));
  ASSERT_NE(text, nullptr);
  Headless::Snapshot(hwnd);
  // The worker retitles in rounds and ends each round only once the window has painted since the
  // round began, so paints and retitles interleave however the threads are scheduled.
  constexpr int kRounds = 20;
  constexpr int kTitlesPerRound = 100;
  std::mutex lock;
  std::condition_variable painted;
  int paints = Headless::PaintCount(hwnd);  // guarded by lock
  bool done = false;                        // guarded by lock
  bool stalled = false;
  std::thread worker([&] {
    for (int round = 0; round < kRounds && !stalled; ++round) {
      int before;
      {
        std::lock_guard<std::mutex> l(lock);
        before = paints;
      }
      for (int i = 0; i < kTitlesPerRound; ++i) text->SetTitle(i % 2 ? "a longer title for the worker" : "short");
      // The round's first retitle changes the title, so a paint after `before` always comes; the
      // time limit only turns a lost repaint into a failure instead of a hang.
      std::unique_lock<std::mutex> l(lock);
      stalled = !painted.wait_for(l, std::chrono::seconds(30), [&] { return paints > before; });
    }
    std::lock_guard<std::mutex> l(lock);
    done = true;
  });
  int paintsWhileWorking = 0;
  const int first = Headless::PaintCount(hwnd);
  for (;;) {
    {
      std::lock_guard<std::mutex> l(lock);
      if (done) break;
    }
    Headless::Pump();
    Headless::Snapshot(hwnd);
    {
      std::lock_guard<std::mutex> l(lock);
      paints = Headless::PaintCount(hwnd);
      paintsWhileWorking = paints - first;
    }
    painted.notify_all();
  }
  worker.join();
  EXPECT_FALSE(stalled) << "a retitle from the worker was never painted";
  EXPECT_GE(paintsWhileWorking, kRounds) << "the window painted between every round of retitles";
  EXPECT_EQ(text->GetTitle(), "a longer title for the worker") << "the last title set";
  dlg.DestroyWindow();
}
