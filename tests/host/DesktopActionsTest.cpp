// The paste action through the real GTK clipboard: the pasted text is on the
// clipboard while Ctrl+V is pressed, and the user's earlier text comes back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/DesktopActions.h"

namespace keltrane::host {
namespace {

TEST(DesktopActionsTest, PasteLeavesTheEarlierClipboardTextInPlace) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  auto recording = std::make_unique<RecordingOutput>();
  RecordingOutput* output = recording.get();
  std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
  outputs.push_back(std::move(recording));
  VHidev device(std::move(outputs), [](const std::string&) {});

  std::unique_ptr<ClipboardText> clipboard = MakeGtkClipboardText();
  clipboard->Set("earlier text");
  std::string seen;
  ASSERT_TRUE(clipboard->Get(&seen));
  ASSERT_EQ(seen, "earlier text");

  std::vector<std::string> duringPaste;
  PasteTextThroughClipboard("typed text", *clipboard, device, [&](int ms) {
    std::string now;
    clipboard->Get(&now);
    duringPaste.push_back(now);
    return PauseRunningMainLoop(ms);
  });
  EXPECT_EQ(duringPaste, (std::vector<std::string>{"typed text", "typed text"}));
  EXPECT_EQ(output->Reports().size(), 4u) << "Ctrl and V pressed and released";
  ASSERT_TRUE(clipboard->Get(&seen));
  EXPECT_EQ(seen, "earlier text");
}

}  // namespace
}  // namespace keltrane::host
