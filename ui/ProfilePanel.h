// The profiles panel on the left of the custom-key page: the list of the model's profiles, and adding, deleting,
// renaming, switching, importing and exporting them.
#pragma once

#include <lumoui/LumoUI.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ProfileNames.h"
#include "ui/ControlTable.h"
#include "ui/Page.h"

namespace keltrane::ui {

// Control ids of the panel.
inline constexpr LumoUI::UINT kIdProfileBar = 59;
inline constexpr LumoUI::UINT kIdProfileAdd = 60;
inline constexpr LumoUI::UINT kIdProfileDelete = 61;
inline constexpr LumoUI::UINT kIdProfileRename = 62;
inline constexpr LumoUI::UINT kIdProfileImport = 63;
inline constexpr LumoUI::UINT kIdProfileExport = 64;
inline constexpr LumoUI::UINT kIdProfileListBack = 65;
inline constexpr LumoUI::UINT kIdProfileList = 66;

// The profile actions' window message (lParam: one of the item ids below; others do nothing).
inline constexpr LumoUI::UINT KM_PROFILE_MENU = 0x0722;
inline constexpr int kProfileMenuDelete = 605;
inline constexpr int kProfileMenuRename = 606;
inline constexpr int kProfileMenuImport = 607;
inline constexpr int kProfileMenuExport = 608;
inline constexpr int kProfileMenuApplication = 609;  // opens the menu of running applications
// The application menu's message (lParam: kAppMenuNone, or kAppMenuFirst + the index of a running application).
inline constexpr LumoUI::UINT KM_PROFILE_APP_MENU = 0x0724;
inline constexpr int kAppMenuNone = 700;
inline constexpr int kAppMenuFirst = 701;

// The add button creates profiles only while the list has fewer rows than this.
inline constexpr int kMaxProfiles = 200;

// Which file the panel asks for.
enum class ProfileFileDialog { kImport, kExport };

// Asks the user for a file (`suggestedName`: the export's proposed file name) and returns its path; empty when
// the user cancelled. Window thread.
using ProfileFileChooser = std::function<std::string(ProfileFileDialog kind, const std::string& suggestedName)>;

// The desktop's file dialog (GtkFileChooserNative) with the filter "*.xml".
std::string ChooseProfileFileWithDesktop(ProfileFileDialog kind, const std::string& suggestedName);

// The panel keeps its list and the store in step one row at a time; Load rebuilds the list from the store.
// Host remapping is always on, so every change of the current profile refreshes the host remapping table
// instead of writing the keyboard. Window thread only.
class ProfilePanel {
 public:
  explicit ProfilePanel(PageContext& context);

  // Creates the panel's controls in `panel` (window coordinates, `client`: the window's client area).
  void Build(LumoUI::MPanel& panel, LumoUI::CRect client);
  // Places the list again for a new client area.
  void Layout(LumoUI::CRect client);
  // A control notification; true when it belonged to the panel.
  bool OnNotify(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam);
  // KM_PROFILE_MENU; false for any other message.
  bool OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam, LumoUI::LRESULT* result);
  // The tooltips again, and the rows relabelled for the current language.
  void ReloadTexts();

  // Rebuilds the list from the store (creating the three default profiles in an empty database), makes the
  // store's active profile (or, without one, the first row's, which then becomes active) the current profile,
  // shows its mappings and refreshes the host remapping table. With no readable store the list stays empty and
  // the current profile is 0.
  void Load();

  // The operations of the buttons and the list.
  void AddProfile();
  void DeleteSelected();
  // Opens the in-place editor on the selected row (nothing without one).
  void StartRename();
  // Stores the name typed into row `row`; a refused or unstorable name puts the stored name back.
  void FinishRename(int row);
  void SelectRow(int row);
  // Import of the profile file at `path`: on success the new profile is listed, selected, current and active;
  // a file that is not a readable profile file changes nothing and says so in a message box.
  void ImportFrom(const std::string& path);
  // Writes the selected profile (under its shown label) to `path`; a failed write is reported in a message box.
  // Returns whether the file was written.
  bool ExportTo(const std::string& path);
  // The buttons: ask for a file, then ImportFrom / ExportTo (nothing when the chooser answers empty).
  void Import();
  void Export();
  // The context menu of row `row` (right click): the row becomes current, then rename, delete, import, export and
  // the application whose focused windows make the profile current.
  void OpenRowMenu(int row);
  // The menu of the running applications for the selected profile ("no application" first, the stored one checked).
  void OpenApplicationMenu();
  // Stores `app` (empty: none) as the selected profile's application; a refused write says so.
  void SetSelectedApplication(const std::string& app);

  // Replaces the desktop's file dialog (tests).
  void SetFileChooser(ProfileFileChooser chooser) { m_chooser = std::move(chooser); }

  LumoUI::DListBox* List() const { return m_list; }

 private:
  std::vector<ControlSpec> Rows(LumoUI::CRect client) const;
  int ProfileAt(int row) const;
  // Makes `profileId` the window's current profile, shows its mappings and applies them on the host.
  void MakeCurrent(int profileId);
  void Notify(int textKey, int titleKey);
  void Repaint();

  PageContext& m_context;
  std::vector<ControlSpec> m_rows;
  std::vector<LumoUI::MControl*> m_made;
  LumoUI::DListBox* m_list = nullptr;
  ProfileFileChooser m_chooser;
  std::vector<std::string> m_applications;  // what the open application menu offers, in item order
};

}  // namespace keltrane::ui
