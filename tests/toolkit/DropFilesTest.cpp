// Files dropped on a window: the text/uri-list a file manager sends becomes local paths handed to
// the dialog's OnDropFiles; anything that is not a local file is left out.
#include <string>
#include <vector>

#include "ToolkitFixture.h"

using namespace LumoUI;

namespace {

class DropDialog : public MDialog {
 public:
  std::vector<std::vector<CString>> drops;
  CPoint lastPoint;
  LRESULT OnDropFiles(const std::vector<CString>& files, CPoint point) override {
    drops.push_back(files);
    lastPoint = point;
    return 1;
  }
};

}  // namespace

TEST(DropFiles, LocalFilesOfTheUriListReachTheDialogInOrder) {
  struct Case {
    const char* name;
    const char* uriList;
    std::vector<CString> files;  // empty: nothing delivered
  } cases[] = {
      {"two files, CRLF lines", "file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n", {"/tmp/a.txt", "/tmp/b c.txt"}},
      {"no final line end", "file:///tmp/last", {"/tmp/last"}},
      {"comment and blank lines", "# from a file manager\r\n\r\nfile:///x\r\n", {"/x"}},
      {"spaces around a line", "  file:///y  \n", {"/y"}},
      {"localhost is here", "file://localhost/etc/hosts\n", {"/etc/hosts"}},
      {"mixed with other schemes", "http://example.com/a\nfile:///ok\nsmb://host/share\n", {"/ok"}},
      {"another host's file", "file://otherhost/z\n", {}},
      {"not a URI at all", "/tmp/plain path\nhello\n", {}},
      {"escaped NUL", "file:///a%00b\n", {}},
      {"empty list", "", {}},
      {"UTF-8 name", "file:///tmp/%C3%A9t%C3%A9.png\n", {"/tmp/\xC3\xA9t\xC3\xA9.png"}},
  };
  for (const Case& c : cases) {
    DropDialog dlg;
    HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
    bool delivered = Headless::DropUriList(hwnd, c.uriList, 30, 40);
    EXPECT_EQ(delivered, !c.files.empty()) << c.name;
    if (c.files.empty()) {
      EXPECT_TRUE(dlg.drops.empty()) << c.name;
    } else {
      ASSERT_EQ(dlg.drops.size(), 1u) << c.name;
      EXPECT_EQ(dlg.drops[0], c.files) << c.name;
      EXPECT_EQ(dlg.lastPoint, CPoint(30, 40)) << c.name;
    }
    dlg.DestroyWindow();
  }
}

TEST(DropFiles, DisabledOrDeadWindowTakesNoDrop) {
  DropDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
  dlg.EnableWindow(0);
  EXPECT_FALSE(Headless::DropUriList(hwnd, "file:///tmp/a\n", 5, 5));
  EXPECT_TRUE(dlg.drops.empty());
  dlg.DestroyWindow();
  EXPECT_FALSE(Headless::DropUriList(hwnd, "file:///tmp/a\n", 5, 5));
}
