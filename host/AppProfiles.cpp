// The focused-application rule of the profiles.
#include "host/AppProfiles.h"

#include "base/Text.h"

namespace keltrane::host {

bool AppMatches(const std::string& app, const FocusedApp& focused) {
  if (app.empty()) return false;
  return text::EqualsNoCase(app, focused.wmClass) || text::EqualsNoCase(app, focused.wmInstance) ||
         text::EqualsNoCase(app, focused.executable);
}

int AppProfileSwitcher::OnFocus(const FocusedApp& focused, const std::vector<AppProfile>& profiles, int current) {
  for (const AppProfile& profile : profiles) {
    if (!AppMatches(profile.app, focused)) continue;
    // The first named application to take over remembers what to come back to.
    if (m_return == 0) m_return = current;
    return profile.profileId == current ? 0 : profile.profileId;
  }
  if (m_return == 0) return 0;
  const int back = m_return;
  m_return = 0;
  return back == current ? 0 : back;
}

}  // namespace keltrane::host
