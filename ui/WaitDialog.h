// The busy indicator over the main window while the device worker writes to the keyboard, and the one slot the main
// window keeps it in.
#pragma once

#include <lumoui/LumoUI.h>

#include <memory>
#include <mutex>

namespace keltrane::ui {

inline constexpr const char* kWaitDialogTitle = "WaitDlg";
inline constexpr int kWaitDialogSize = 102;

class WaitDlg : public LumoUI::MDialog {
 public:
  void InitUI(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT, LumoUI::UINT, LumoUI::WPARAM, LumoUI::LPARAM) override { return 0; }
};

// The main window's wait dialog. A page calls Arm before it pushes a write task
// and Show after; the worker calls Close when the task has run. A Close that
// arrives before the dialog's window exists is kept, so Show then returns at once
// instead of waiting for a close that already happened.
class WaitDialogSlot {
 public:
  // Forgets an earlier close; window thread, before the task is pushed.
  void Arm();
  // Replaces the previous dialog with a new one centred on `owner` and runs it
  // modally until it is closed. Window thread.
  void Show(LumoUI::HWND owner);
  // Closes the dialog shown now, or the next one if none is shown yet. Any thread.
  void Close();
  // Whether a dialog window is open now.
  bool IsOpen();

 private:
  std::mutex m_mutex;
  std::unique_ptr<WaitDlg> m_current;  // kept until the next Show replaces it
  bool m_closePending = false;
};

}  // namespace keltrane::ui
