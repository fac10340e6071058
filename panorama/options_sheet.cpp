// The "Options" sheet's remembered page.
#include "panorama/options_sheet.h"

#include "panorama/panosettings.h"
#include "platform/profile.h"

// Keeps the sheet's last active page in the profile; on reading, any number other than
// kAdvancedPage gives the General page.
int32_t startPage(lv::Profile& profile) {
  const int32_t page = profile.getProfileInt(kSettingsSection, "ActivePage", kGeneralPage);
  return page == kAdvancedPage ? kAdvancedPage : kGeneralPage;
}

void rememberActivePage(lv::Profile& profile, int32_t page) {
  profile.setDword(kSettingsSection, "ActivePage", static_cast<uint32_t>(page));
}
