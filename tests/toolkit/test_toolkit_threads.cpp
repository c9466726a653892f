// Posting and sending to windows from other threads (the worker and the filter monitor do).
#include <atomic>
#include <thread>

#include "ToolkitFixture.h"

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
  std::atomic<bool> queued{false};
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] {
    queued = true;
    answer = SendMessageW(hwnd, kDouble, 21, 0);
  });
  while (!queued) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the send reach the queue
  dlg.DestroyWindow();  // without pumping: the queued send is answered with 0
  worker.join();
  EXPECT_TRUE(answer.load() == 0 || answer.load() == 42);
  EXPECT_EQ(SendMessageW(hwnd, kDouble, 21, 0), 0);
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
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) {
      text->SetTitle(i % 2 ? "a longer title for the worker" : "short");
      if (i % 50 == 0) std::this_thread::yield();
    }
    done = true;
  });
  int paints = 0;
  do {
    Headless::Pump();
    Headless::Snapshot(hwnd);
    ++paints;
  } while (!done);
  worker.join();
  Headless::Pump();
  EXPECT_GT(paints, 0);
  EXPECT_EQ(text->GetTitle(), "a longer title for the worker") << "the last title set";
  dlg.DestroyWindow();
}
