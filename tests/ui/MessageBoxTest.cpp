// The message box: one button for notices, two for questions, the result of each button and of a close by the main
// window, in both shipped languages.
#include "ui/MessageBox.h"

#include "UiFixture.h"
#include "app/Language.h"
#include "model/LanguageIds.h"

using namespace LumoUI;
using namespace keltrane;

namespace {

struct LanguageCase {
  int lcid;
  const char* ok;
  const char* cancel;
};

class MessageBoxTest : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void SetUp() override {
    ui_test::UseShippedData();
    SetCurrentLanguageId(GetParam().lcid);
  }
  void TearDown() override { SetCurrentLanguageId(kLanguageEnglish); }
};

TEST_P(MessageBoxTest, EachButtonGivesItsResult) {
  struct Case {
    int type;
    UINT press;  // 0: closed by the main window
    int result;
  };
  const Case cases[] = {
      {ui::kMessageBoxQuestion, 33, ui::kMessageBoxYes},
      {ui::kMessageBoxQuestion, 34, ui::kMessageBoxNo},
      {ui::kMessageBoxNotice, 33, ui::kMessageBoxYes},
      {ui::kMessageBoxQuestion, 0, ui::kMessageBoxNo},
  };
  for (const Case& c : cases) {
    bool pressed = false;
    ui_test::After(30, [&] {
      if (c.press) {
        pressed = ui_test::ClickControl(ui::kMessageBoxTitle, c.press);
      } else {
        // The main window closes transient windows by posting WM_CLOSE with 2.
        HWND box = Manager::FindWindowW("LumoClient", ui::kMessageBoxTitle);
        pressed = PostMessageW(box, WM_CLOSE, 2, 0) != 0;
      }
    });
    EXPECT_EQ(ui::ShowMessageBox(nullptr, "Body", "Title", c.type), c.result) << c.type << " " << c.press;
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Manager::FindWindowW("LumoClient", ui::kMessageBoxTitle), nullptr);
  }
}

TEST_P(MessageBoxTest, ButtonsAreTheLanguagesTextsInTheirPlaces) {
  auto question = ui::CUIMessageBox::Rows(ui::kMessageBoxQuestion, 380, 200, "T", "B");
  ASSERT_EQ(question.size(), 4u);
  EXPECT_EQ(ui::TitleOf(question[2], LanguageText), GetParam().ok);
  EXPECT_EQ(ui::TitleOf(question[3], LanguageText), GetParam().cancel);
  EXPECT_EQ(question[2].rect, CRect(70, 160, 170, 190));
  EXPECT_EQ(question[3].rect, CRect(210, 160, 310, 190));

  auto notice = ui::CUIMessageBox::Rows(ui::kMessageBoxNotice, 380, 200, "T", "B");
  ASSERT_EQ(notice.size(), 3u);  // exactly one button, 33, from x 60 to 320
  EXPECT_EQ(notice[2].id, 33u);
  EXPECT_EQ(notice[2].rect, CRect(60, 160, 320, 190));
  EXPECT_EQ(ui::TitleOf(notice[2], LanguageText), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageBoxTest,
                         ::testing::Values(LanguageCase{kLanguageEnglish, "OK", "Cancel"},
                                           LanguageCase{kLanguagePortugueseBrazil, "OK", "Cancelar"}));

}  // namespace
