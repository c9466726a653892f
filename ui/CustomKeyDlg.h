// The key-function dialog: gives one key of a profile a macro, a system shortcut, a key combination, a mouse button,
// a program, a web page, a text or a profile switch.
#pragma once

#include <lumoui/LumoUI.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/ControlTable.h"

namespace keltrane {
class ProfileStore;
}

namespace keltrane::ui {

inline constexpr const char* kCustomKeyDlgTitle = "CustomKeyDlg";
inline constexpr int kCustomKeyDlgWidth = 660;
inline constexpr int kCustomKeyDlgHeight = 360;

// Modes: the function kind the dialog opens with (the kind box offers every one of them).
inline constexpr int kCustomKeyCombinationMode = 2;
inline constexpr int kCustomKeyMacroMode = 3;
inline constexpr int kCustomKeyMouseMode = 5;
inline constexpr int kCustomKeyShortcutMode = 7;
inline constexpr int kCustomKeyProgramMode = 8;
inline constexpr int kCustomKeyWebMode = 9;
inline constexpr int kCustomKeyTextMode = 10;
inline constexpr int kCustomKeyProfileMode = 11;

// Control ids.
inline constexpr LumoUI::UINT kIdKeyDlgTitleBand = 30;
inline constexpr LumoUI::UINT kIdKeyDlgTitle = 31;
inline constexpr LumoUI::UINT kIdKeyDlgClose = 32;
inline constexpr LumoUI::UINT kIdKeyDlgKeyBand = 33;
inline constexpr LumoUI::UINT kIdKeyDlgKeyName = 34;
inline constexpr LumoUI::UINT kIdKeyDlgKindLabel = 35;
inline constexpr LumoUI::UINT kIdKeyDlgKind = 36;
inline constexpr LumoUI::UINT kIdKeyDlgValues = 37;
inline constexpr LumoUI::UINT kIdKeyDlgEntry = 38;  // key field, program, address or text
inline constexpr LumoUI::UINT kIdKeyDlgShift = 39;
inline constexpr LumoUI::UINT kIdKeyDlgCtrl = 40;
inline constexpr LumoUI::UINT kIdKeyDlgWin = 41;
inline constexpr LumoUI::UINT kIdKeyDlgAlt = 42;
inline constexpr LumoUI::UINT kIdKeyDlgBrowse = 43;
inline constexpr LumoUI::UINT kIdKeyDlgConfirm = 44;

// Results of the modal run.
inline constexpr int kCustomKeyConfirmed = 1;
inline constexpr int kCustomKeyCancelled = 2;

// The kinds in the order the kind box lists them.
inline constexpr int kCustomKeyModes[] = {kCustomKeyMacroMode, kCustomKeyShortcutMode, kCustomKeyCombinationMode,
                                          kCustomKeyMouseMode, kCustomKeyProgramMode,  kCustomKeyWebMode,
                                          kCustomKeyTextMode,  kCustomKeyProfileMode};

// Asks the user for a program file; empty when cancelled. Window thread.
using ProgramChooser = std::function<std::string()>;
// The desktop's file dialog (GtkFileChooserNative) for a program.
std::string ChooseProgramWithDesktop();

// The dialog for `keyCode` (a HID usage) of profile `profileId`, layer 0, opened on kind `mode` (one of the modes
// above; any other opens on the shortcuts). The kind box switches between every kind. Confirming writes the key's
// mapping (with its parameter row for a program, a web page, a text or a profile, in one step) and closes with
// kCustomKeyConfirmed. A confirm that cannot be stored is refused with a message and the dialog stays open: a macro
// without steps, a combination without a key, a program that does not exist or cannot run, an address that is not
// a web page, an empty text, a write the store refuses. The close button writes nothing. Window thread only.
class CustomKeyDlg : public LumoUI::MDialog {
 public:
  CustomKeyDlg(ProfileStore& store, int keyCode, int profileId, int mode);

  // The control rows in a client area of w x h (for the current kind's title).
  std::vector<ControlSpec> Rows(int w, int h) const;

  LumoUI::LRESULT OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  int PreTranslateMessage(LumoUI::MSG* msg) override;
  int OnInitDialog() override;
  void InitUI(LumoUI::CRect client) override;
  void UISize(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;

  void SetProgramChooser(ProgramChooser chooser) { m_chooseProgram = std::move(chooser); }
  // The key captured for a combination (a HID usage; 0: none yet).
  int CapturedKey() const { return m_capturedKey; }

 private:
  // Shows the controls of `kind` and refills the value list (macros, shortcuts, mouse buttons, profiles).
  void ShowKind(int kind);
  // A key pressed while the key field waits for one: a modifier checks its box, any other key is captured.
  void CaptureKey(LumoUI::UINT virtualKey);
  int ModifierBits() const;
  void Browse();
  void Confirm();
  // Shows `textKey` in a message box titled by the current kind; the dialog stays open.
  void Refuse(int textKey);
  void SetChecked(LumoUI::UINT id, bool checked);
  bool Checked(LumoUI::UINT id) const;
  std::string EntryText();

  ProfileStore& m_store;
  int m_keyCode;
  int m_profileId;
  int m_kind;
  std::string m_keyName;
  bool m_capturing = false;
  int m_capturedKey = 0;
  ProgramChooser m_chooseProgram;
  LumoUI::MComboBox* m_kindBox = nullptr;
  LumoUI::MComboBox* m_values = nullptr;
  LumoUI::MEdit* m_entry = nullptr;
};

// Runs the dialog modally over `owner`; returns kCustomKeyConfirmed when a mapping was written, else
// kCustomKeyCancelled (also when the window could not be made).
int ShowCustomKeyDlg(LumoUI::HWND owner, ProfileStore& store, int keyCode, int profileId, int mode);

}  // namespace keltrane::ui
