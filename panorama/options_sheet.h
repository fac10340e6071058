#pragma once
// The "Options" sheet's state in the profile and the values its pages open with.
#include <cstdint>
#include <memory>

class CQXRmain;
class OptionsSheetHost;

namespace lv {
class Profile;
}

constexpr int32_t kGeneralPage = 0;
constexpr int32_t kAdvancedPage = 1;
constexpr int32_t kGeneralPageTemplate = 160;
constexpr int32_t kAdvancedPageTemplate = 188;

// The page the sheet opens on: "Settings"/"ActivePage" (default 0); a value that names
// no page opens the first.
int32_t startPage(lv::Profile& profile);
// OK remembers the page that was active.
void rememberActivePage(lv::Profile& profile, int32_t page);

// The module's side of the sheet: what its buttons and the General page's activation do
// to the settings and the re-render flag.
std::unique_ptr<OptionsSheetHost> makeOptionsSheetHost(CQXRmain& main);
