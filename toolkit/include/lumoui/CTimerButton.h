// CTimerButton: a push button that can count down ten seconds and then clicks itself.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CTimerButton : public MControlFont {
 public:
  CTimerButton(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlTimer() override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

  // 1 starts the countdown (only while enabled), 0 stops it. Needs the window's animation ticks.
  void SetRun(int run);
  void SetFrameSize(int corner);
  // Length of the countdown in milliseconds (10 000 unless changed); values below 1 are ignored.
  void SetCountdownLength(int ms) {
    if (ms > 0) m_countdownMs = ms;
  }
  // Whole seconds left, rounded up as shown in the title; 0 when not running.
  int GetRemainingSeconds() const;
  // The title as drawn: "title(Ns)" while counting down.
  CString GetShownTitle() const;
  int GetState() const { return m_state; }

 protected:
  void SetState(int state);
  // Ends the countdown; the window's animation timer may sleep again.
  void Stop();
  void Finish();

  int m_state = 0;
  int m_frameSize = 10;
  int m_countdownMs = 10000;
  long long m_startMs = 0;
  int m_shownSeconds = -1;
  int m_ticking = 0;  // registered with the window's animation ticks
};

}  // namespace LumoUI
