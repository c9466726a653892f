// The message box: its rows for both types, the two results and the modal run.
#include "ui/MessageBox.h"

#include "app/Language.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

constexpr UINT kIdTitle = 31;
constexpr UINT kIdBody = 32;
constexpr UINT kIdYes = 33;
constexpr UINT kIdNo = 34;
constexpr int kTextOk = 20;
constexpr int kTextYes = 23;
constexpr int kTextNo = 25;
constexpr Color kWhite{0xFFFFFFFF};

ControlSpec Button(UINT id, CRect rect, int textKey) {
  ControlSpec b;
  b.id = id;
  b.cls = "MButton";
  b.rect = rect;
  b.textKey = textKey;
  b.image = "btn_apply.png";
  b.imageCount = 4;
  b.frameSize = 8;
  b.fontSize = 14;
  b.textColour = kWhite;
  return b;
}

}  // namespace

CUIMessageBox::CUIMessageBox(std::string title, std::string body, int type)
    : m_title(std::move(title)), m_body(std::move(body)), m_type(type) {}

std::vector<ControlSpec> CUIMessageBox::Rows(int type, int w, int h, const std::string& title,
                                             const std::string& body) {
  std::vector<ControlSpec> rows(2);
  rows[0].id = kIdTitle;
  rows[0].cls = "MText";
  rows[0].layer = Layer::kArea;
  rows[0].rect = CRect(20, 15, w - 20, 40);
  rows[0].literal = title.c_str();
  rows[0].fontSize = 16;
  rows[0].align = ALIGN_CENTER;
  rows[0].textColour = kWhite;
  rows[1] = rows[0];
  rows[1].id = kIdBody;
  rows[1].rect = CRect(20, h / 2 - 30, w - 20, h / 2 + 30);
  rows[1].literal = body.c_str();
  rows[1].align = ALIGN_CENTER | VALIGN_CENTER;
  rows[1].setup = [](MControl& c) {
    auto& text = static_cast<MText&>(c);
    text.EnableMultiLine(1);
    text.EnableVCenter(1);
  };
  if (type == kMessageBoxQuestion) {
    rows.push_back(Button(kIdYes, CRect(w / 2 - 120, h - 40, w / 2 - 20, h - 10), kTextYes));
    rows.push_back(Button(kIdNo, CRect(w / 2 + 20, h - 40, w / 2 + 120, h - 10), kTextNo));
  } else {
    rows.push_back(Button(kIdYes, CRect(60, h - 40, w - 60, h - 10), kTextOk));
  }
  return rows;
}

int CUIMessageBox::OnInitDialog() {
  int result = MDialog::OnInitDialog();
  SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return result;
}

void CUIMessageBox::InitUI(CRect client) {
  SetLayeredWindow(1);
  BuildControls(HostOf(*this, LanguageText), Rows(m_type, client.Width(), client.Height(), m_title, m_body));
}

LRESULT CUIMessageBox::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  if (code != NOTIFY_CLICK) return 0;
  if (id == kIdYes) DoOK();
  if (id == kIdNo) DoCancel();
  return 0;
}

int ShowMessageBox(HWND owner, const std::string& body, const std::string& title, int type, HWND* shown) {
  CUIMessageBox box(title, body, type);
  box.LoadBKImage("bk_prompt.png");
  box.SetBackMode(BACK_MODE_FRAME, 30);
  if (!box.Create(owner, kMessageBoxTitle, 0x96000000, 0x80, CRect(0, 0, kMessageBoxWidth, kMessageBoxHeight)))
    return 0;
  box.CenterWindow();
  if (shown) *shown = box.GetSafeHwnd();
  UINT result = box.ShowModal(SW_SHOWNORMAL);
  if (shown) *shown = nullptr;
  return result == kMessageBoxYes || result == kMessageBoxNo ? static_cast<int>(result) : 0;
}

int ShowDriverErrorBox(HWND owner, HWND* shown) {
  return ShowMessageBox(owner, "InstallDriver Error!", "Install Driver", kMessageBoxNotice, shown);
}

}  // namespace keltrane::ui
