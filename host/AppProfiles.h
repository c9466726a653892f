// Profiles that follow the focused application: the rule that picks the profile for a newly focused window.
#pragma once

#include <string>
#include <vector>

namespace keltrane::host {

// What identifies a top-level window's application: its WM_CLASS (class and instance) and the file name of the
// executable of the process that owns it (empty when the window does not say).
struct FocusedApp {
  std::string wmClass;
  std::string wmInstance;
  std::string executable;
};

// A profile that names an application (the profiles table's `app` column; empty: none).
struct AppProfile {
  int profileId = 0;
  std::string app;
};

// True when `app` (not empty) names the focused window's application: it equals its class, its instance or its
// executable's file name, ignoring ASCII case.
bool AppMatches(const std::string& app, const FocusedApp& focused);

// Follows focus changes. When a window whose application a profile names gets the focus, that profile becomes
// current; when the focus then goes to a window no profile names, the profile that was current before comes back.
// One thread.
class AppProfileSwitcher {
 public:
  // The profile to make current now that `focused` has the focus, given the profiles and the current one; 0 when
  // the current profile stays.
  int OnFocus(const FocusedApp& focused, const std::vector<AppProfile>& profiles, int current);
  // The profile that comes back when the focus leaves the named applications; 0 while none took over.
  int ReturnProfile() const { return m_return; }

 private:
  int m_return = 0;
};

}  // namespace keltrane::host
