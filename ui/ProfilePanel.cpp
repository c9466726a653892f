// The profiles panel: its rows, loading and labelling the profile list, the add, delete, rename, select, import and
// export operations, and the desktop's file dialog they ask for files with.
#include "ui/ProfilePanel.h"

#include <algorithm>
#include <string_view>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/NameFilter.h"
#include "device/OperationsHost.h"
#include "formats/ProfileFiles.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "store/ProfileStore.h"
#include "ui/DesktopFileChooser.h"
#include "ui/MessageBox.h"
#include "ui/PopupMenu.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

constexpr int kButtonSize = 30;
constexpr int kButtonLeft = 110;
constexpr int kButtonTop = 60;
constexpr int kButtonStep = 35;
constexpr int kPanelLeft = 80;
constexpr int kPanelRight = 320;
constexpr int kBarTop = 50;
constexpr int kBarBottom = 100;
// The bar and the list background: the same faded band as the window's frame lines.
constexpr int kAreaTransparency = 50;
constexpr COLORREF kAreaColour = 0x1E1E1E;

struct ButtonRow {
  UINT id;
  const char* image;
  int tooltipKey;
};
constexpr ButtonRow kButtons[] = {
    {kIdProfileAdd, "imgbtn_add.png", lang::kTipProfileAdd},
    {kIdProfileDelete, "imgbtn_del.png", lang::kTipProfileDelete},
    {kIdProfileRename, "imgbtn_edit.png", lang::kTipProfileRename},
    {kIdProfileImport, "imgbtn_import.png", lang::kImport},
    {kIdProfileExport, "imgbtn_export.png", lang::kExport},
};

ControlSpec Area(UINT id, CRect rect) {
  ControlSpec r;
  r.id = id;
  r.cls = "CArea";
  r.layer = Layer::kArea;
  r.rect = rect;
  r.setup = [](MControl& c) {
    if (auto* area = dynamic_cast<CArea*>(&c)) area->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
  };
  return r;
}

// Row changes of an import reach the panel through this.
class ImportListener : public ProfileFilesListener {
 public:
  void MacroAdded(int, const std::string&) override { ++macros; }
  void ProfileAdded(int profileId, const std::string& profileName) override {
    id = profileId;
    name = profileName;
  }
  int macros = 0;
  int id = 0;
  std::string name;
};

}  // namespace

std::string ChooseProfileFileWithDesktop(ProfileFileDialog kind, const std::string& suggestedName) {
  const bool save = kind == ProfileFileDialog::kExport;
  return ChooseFileWithDesktop({.title = LanguageText(save ? lang::kExport : lang::kImport),
                                .save = save,
                                .suggestedName = suggestedName,
                                .filterName = save ? "Profile (*.xml)" : "Custom Key (*.xml)",
                                .patterns = {"*.xml"}});
}

ProfilePanel::ProfilePanel(PageContext& context) : m_context(context), m_chooser(ChooseProfileFileWithDesktop) {}

std::vector<ControlSpec> ProfilePanel::Rows(CRect client) const {
  const int h = client.Height();
  std::vector<ControlSpec> rows;
  rows.push_back(Area(kIdProfileBar, CRect(kPanelLeft, kBarTop, kPanelRight, kBarBottom)));
  int left = kButtonLeft;
  for (const ButtonRow& button : kButtons) {
    ControlSpec r;
    r.id = button.id;
    r.cls = "CImageButton";
    r.rect = CRect(left, kButtonTop, left + kButtonSize, kButtonTop + kButtonSize);
    r.image = button.image;
    r.imageCount = 4;
    r.tooltipKey = button.tooltipKey;
    rows.push_back(r);
    left += kButtonStep;
  }
  const CRect listRect(kPanelLeft, kBarBottom, kPanelRight, h - 1);
  rows.push_back(Area(kIdProfileListBack, listRect));
  ControlSpec list;
  list.id = kIdProfileList;
  list.cls = "DListBox";
  list.rect = listRect;
  list.image = "icon/icon_circle.png";
  list.imageCount = 2;
  list.fontSize = 14;
  list.textColour = Color(0xFFC8C8C8);
  list.setup = [](MControl& c) {
    if (auto* l = dynamic_cast<DListBox*>(&c)) {
      l->SetEditImage("img_edit.png", 4);
      l->EnableShowEdit(1);
    }
  };
  rows.push_back(list);
  return rows;
}

void ProfilePanel::Build(MPanel& panel, CRect client) {
  m_rows = Rows(client);
  m_made = BuildControls(HostOf(panel, LanguageText), m_rows);
  m_list = dynamic_cast<DListBox*>(m_made.back());
}

void ProfilePanel::Layout(CRect client) {
  const std::vector<ControlSpec> rows = Rows(client);
  for (std::size_t i = 0; i < rows.size() && i < m_made.size(); ++i)
    if (m_made[i]) m_made[i]->SetControlRect(rows[i].rect);
}

void ProfilePanel::ReloadTexts() {
  ApplyTexts(m_rows, LanguageText, [this](UINT id) -> MControl* {
    for (std::size_t i = 0; i < m_rows.size() && i < m_made.size(); ++i)
      if (m_rows[i].id == id) return m_made[i];
    return nullptr;
  });
  if (!m_list) return;
  // The rule works on what the rows show, so a label shown in one language turns into the other's.
  const int language = CurrentLanguageId();
  const std::string word = LanguageText(lang::kProfileWord);
  for (int row = 0; row < m_list->GetItemCount(); ++row)
    m_list->ModifyItemString(row, ShownProfileLabel(m_list->GetItemText(row), language, word).c_str());
  m_list->SetCurData(m_context.CurrentProfile());
  Repaint();
}

bool ProfilePanel::OnNotify(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id < kIdProfileBar || id > kIdProfileList) return false;
  if (id == kIdProfileList) {
    if (code == NOTIFY_CLICK) SelectRow(static_cast<int>(wParam));
    if (code == NOTIFY_RBUTTONUP && static_cast<int>(wParam) >= 0) OpenRowMenu(static_cast<int>(wParam));
    if (code == NOTIFY_EDITEND) FinishRename(static_cast<int>(lParam));
    return true;
  }
  if (code != NOTIFY_CLICK) return true;
  switch (id) {
    case kIdProfileAdd:
      AddProfile();
      break;
    case kIdProfileDelete:
      DeleteSelected();
      break;
    case kIdProfileRename:
      StartRename();
      Repaint();
      if (m_list) m_list->SetControlFocus(1);
      break;
    case kIdProfileImport:
      Import();
      break;
    case kIdProfileExport:
      Export();
      break;
    default:
      break;
  }
  return true;
}

bool ProfilePanel::OnWindowMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (msg == KM_PROFILE_APP_MENU) {
    const int item = static_cast<int>(lParam);
    if (item == kAppMenuNone) SetSelectedApplication({});
    const std::size_t index = static_cast<std::size_t>(item - kAppMenuFirst);
    if (item >= kAppMenuFirst && index < m_applications.size()) SetSelectedApplication(m_applications[index]);
    if (result) *result = 0;
    return true;
  }
  if (msg != KM_PROFILE_MENU) return false;
  switch (static_cast<int>(lParam)) {
    case kProfileMenuApplication:
      OpenApplicationMenu();
      break;
    case kProfileMenuDelete:
      DeleteSelected();
      break;
    case kProfileMenuRename:
      StartRename();
      break;
    case kProfileMenuImport:
      Import();
      break;
    case kProfileMenuExport:
      Export();
      break;
    default:
      break;
  }
  if (result) *result = 0;
  return true;
}

int ProfilePanel::ProfileAt(int row) const { return m_list ? static_cast<int>(m_list->GetItemData(row)) : 0; }

void ProfilePanel::Repaint() {
  if (m_list) m_list->UpdateControl(1, 0);
}

void ProfilePanel::Notify(int textKey, int titleKey) {
  ShowMessageBox(m_context.Window().GetSafeHwnd(), LanguageText(textKey), LanguageText(titleKey), kMessageBoxNotice);
}

void ProfilePanel::MakeCurrent(int profileId) {
  m_context.SetCurrentProfile(profileId);
  m_context.ShowKeyMappings();
  m_context.RefreshHostRemapping();
}

void ProfilePanel::Load() {
  if (!m_list) return;
  if (m_list->GetEditIndex() >= 0) m_list->CancelEdit();
  m_list->DeleteAllItems();
  ProfileStore& store = m_context.Store();
  std::vector<ProfileRecord> profiles;
  if (store.ListProfiles(profiles) == 0 && store.FillDefaultProfiles(LanguageText(lang::kProfileWord)) > 0)
    store.ListProfiles(profiles);
  const int language = CurrentLanguageId();
  const std::string word = LanguageText(lang::kProfileWord);
  for (const ProfileRecord& profile : profiles)
    m_list->AddString(ShownProfileLabel(profile.name, language, word).c_str(), profile.profileId, 0);
  int current = store.GetActiveProfile();
  // An active flag naming a profile that is not listed counts as none.
  if (current == 0 || m_list->FindItemData(current) < 0) {
    current = ProfileAt(0);
    if (current != 0) store.SetActiveProfile(current);
  }
  m_list->SetCurData(current);
  Repaint();
  MakeCurrent(current);
}

void ProfilePanel::AddProfile() {
  if (!m_list) return;
  const int count = m_list->GetItemCount();
  if (count >= kMaxProfiles) {
    Notify(lang::kProfileLimit, lang::kProfileWord);
    return;
  }
  std::vector<std::string> labels;
  for (int row = 0; row < count; ++row) labels.push_back(m_list->GetItemText(row));
  ProfileRecord profile;
  profile.name = NextProfileName(labels, LanguageText(lang::kProfileWord));
  const int id = m_context.Store().AddProfile(profile);
  if (id == 0) {
    Notify(lang::kProfileNotSaved, lang::kProfileWord);
    return;
  }
  const int row = m_list->AddString(profile.name.c_str(), id, 0);
  m_list->SetCurSel(row);
  m_list->EnsureVisible(row);
  Repaint();
  // The store's active profile stays as it is: the next start shows that one again.
  MakeCurrent(id);
}

void ProfilePanel::DeleteSelected() {
  if (!m_list) return;
  const int count = m_list->GetItemCount();
  // The last profile stays: the custom-key page always has a profile to show and edit.
  if (count <= 1) return;
  const int row = m_list->GetCurSel();
  if (row < 0 || row >= count) return;
  if (ShowMessageBox(m_context.Window().GetSafeHwnd(), LanguageText(lang::kDeleteProfileQuestion),
                     LanguageText(lang::kDeleteProfileTitle), kMessageBoxQuestion) == kMessageBoxNo)
    return;
  const int id = ProfileAt(row);
  ProfileStore& store = m_context.Store();
  std::string name;
  if (!store.DeleteProfile(id) || store.GetProfileName(id, name)) {
    Notify(lang::kProfileNotSaved, lang::kDeleteProfileTitle);
    return;
  }
  m_list->DeleteItem(row);
  // The row that took the deleted one's place (or, after the last row, the one above) is both highlighted and
  // current, so the list never names another profile than the one being edited.
  const int next = row < m_list->GetItemCount() ? row : m_list->GetItemCount() - 1;
  m_list->SetCurSel(next);
  Repaint();
  MakeCurrent(ProfileAt(next));
}

void ProfilePanel::StartRename() {
  if (m_list && m_list->GetCurSel() >= 0) m_list->ShowEdit();
}

void ProfilePanel::FinishRename(int row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  const int id = ProfileAt(row);
  const std::string typed = m_list->GetItemText(row);
  ProfileStore& store = m_context.Store();
  const bool refused = typed.empty() || ContainsFilteredWord(typed);
  if (refused) Notify(lang::kNameRefused, lang::kRename);
  // A refused write leaves the stored name in force, so that is what the row shows.
  bool stored = false;
  if (!refused) {
    std::string readBack;
    stored = store.RenameProfile(id, typed) && store.GetProfileName(id, readBack) && readBack == typed;
    if (!stored) Notify(lang::kProfileNotSaved, lang::kRename);
  }
  if (!stored) {
    std::string name;
    store.GetProfileName(id, name);
    m_list->ModifyItemString(row,
                             ShownProfileLabel(name, CurrentLanguageId(), LanguageText(lang::kProfileWord)).c_str());
  }
  Repaint();
}

void ProfilePanel::SelectRow(int row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  const int id = ProfileAt(row);
  // The chosen profile is also the one the next start begins with.
  if (!m_context.Store().SetActiveProfile(id)) Notify(lang::kProfileNotSaved, lang::kProfileWord);
  MakeCurrent(id);
}

void ProfilePanel::ImportFrom(const std::string& path) {
  if (!m_list || path.empty()) return;
  ProfileFiles files(m_context.Store());
  ImportListener listener;
  const ImportResult result = files.ImportProfile(path, &listener);
  if (result.id == 0 || listener.id == 0) {
    Notify(lang::kProfileImportFailed, lang::kImport);
    return;
  }
  const int row = m_list->AddString(
      ShownProfileLabel(listener.name, CurrentLanguageId(), LanguageText(lang::kProfileWord)).c_str(), listener.id, 0);
  m_list->SetCurSel(row);
  m_list->EnsureVisible(row);
  Repaint();
  // New macros of the file belong on the macro page's list.
  if (listener.macros > 0)
    if (auto* pages = dynamic_cast<KeyboardPages*>(&m_context.Window())) pages->ReloadMacroPage();
  MakeCurrent(listener.id);
}

bool ProfilePanel::ExportTo(const std::string& path) {
  if (!m_list || path.empty()) return false;
  const int row = m_list->GetCurSel();
  if (row < 0) {
    Notify(lang::kSelectProfileFirst, lang::kExportProfileTitle);
    return false;
  }
  ProfileFiles files(m_context.Store());
  if (!files.ExportProfile(ProfileAt(row), m_list->GetItemText(row), path)) {
    Notify(lang::kProfileExportFailed, lang::kExportProfileTitle);
    return false;
  }
  return true;
}

void ProfilePanel::Import() {
  if (!m_chooser) return;
  ImportFrom(m_chooser(ProfileFileDialog::kImport, {}));
}

void ProfilePanel::Export() {
  if (!m_list) return;
  const int row = m_list->GetCurSel();
  if (row < 0) {
    Notify(lang::kSelectProfileFirst, lang::kExportProfileTitle);
    return;
  }
  if (!m_chooser) return;
  ExportTo(m_chooser(ProfileFileDialog::kExport, std::string(m_list->GetItemText(row)) + ".xml"));
}

void ProfilePanel::OpenRowMenu(int row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  if (ProfileAt(row) != m_context.CurrentProfile()) SelectRow(row);
  std::vector<PopupMenuItem> items = {
      {kProfileMenuRename, LanguageText(lang::kTipProfileRename)},
      {kProfileMenuDelete, LanguageText(lang::kTipProfileDelete)},
      {kProfileMenuImport, LanguageText(lang::kImport)},
      {kProfileMenuExport, LanguageText(lang::kExport)},
      // Where the desktop does not tell which application has the focus the item stays, disabled, saying so.
      m_context.FollowsApplications()
          ? PopupMenuItem{kProfileMenuApplication, LanguageText(lang::kProfileApplication)}
          : PopupMenuItem{kProfileMenuApplication, LanguageText(lang::kProfileApplicationUnavailable), false},
  };
  OpenPopupMenu(m_context.Window().GetSafeHwnd(), PointerPosition(CPoint(kPanelRight, kBarBottom)), KM_PROFILE_MENU,
                items);
}

void ProfilePanel::OpenApplicationMenu() {
  const int profile = m_context.CurrentProfile();
  std::string stored;
  std::vector<ProfileRecord> profiles;
  m_context.Store().ListProfiles(profiles);
  for (const ProfileRecord& p : profiles)
    if (p.profileId == profile) stored = p.app;
  m_applications = m_context.RunningApplications();
  // The stored application stays on offer while it is not running.
  if (!stored.empty() && std::find(m_applications.begin(), m_applications.end(), stored) == m_applications.end())
    m_applications.insert(m_applications.begin(), stored);
  std::vector<PopupMenuItem> items = {{kAppMenuNone, LanguageText(lang::kNoApplication), true, stored.empty()}};
  for (std::size_t i = 0; i < m_applications.size(); ++i)
    items.push_back({kAppMenuFirst + static_cast<int>(i), m_applications[i], true, m_applications[i] == stored});
  OpenPopupMenu(m_context.Window().GetSafeHwnd(), PointerPosition(CPoint(kPanelRight, kBarBottom)), KM_PROFILE_APP_MENU,
                items);
}

void ProfilePanel::SetSelectedApplication(const std::string& app) {
  const int profile = m_context.CurrentProfile();
  if (profile <= 0) return;
  if (!m_context.Store().SetProfileApp(profile, app)) Notify(lang::kProfileNotSaved, lang::kProfileWord);
}

}  // namespace keltrane::ui
