#include "theme/theme_roles.hpp"

namespace ombrix::app {

ThemeRoles theme_roles(const ThemePalette& p) {
    using namespace base_hex;
    auto m = [&](uint32_t hex) { return ui::rgb(p.map_hex(hex)); };
    ThemeRoles r;
    r.panel = m(kCrust);
    r.panel_deep = m(kCrustDeep);
    r.chrome = m(kMantle);
    r.surface = m(kBase);
    r.surface_raised = m(kBaseRaised);
    r.surface_raised_alt = m(kBaseRaisedAlt);
    r.surface_hover = m(kBaseHover);
    r.tree_row_hover = m(kTreeRowHover);
    r.tree_row_selected = m(kTreeRowSelected);
    r.tree_row_open = m(kTreeRowOpen);
    r.tree_guide = m(kTreeGuide);
    r.encrypted_row = m(kEncryptedRow);
    r.selection_tint = m(kSelectionTint);
    r.border = m(kSurface0);
    r.border_strong = m(kSurface1);
    r.border_muted = m(kSurface2);
    r.divider = m(kDivider);
    r.text = m(kText);
    r.text_strong = m(kRosewater);
    r.text_muted = m(kSubtext0);
    r.text_soft = m(kSubtext1);
    r.text_faint = m(kOverlay0);
    r.heading = m(kRed);
    r.accent = m(kBlue);
    r.accent_alt = m(kMauve);
    r.lavender = m(kLavender);
    r.teal = m(kTeal);
    r.success = m(kGreen);
    r.warning = m(kYellow);
    r.danger = m(kRed);
    r.info_background = m(kInfoBackground);
    r.success_background = m(kSuccessBackground);
    r.warning_background = m(kWarningBackground);
    r.error_background = m(kErrorBackground);
    r.backdrop = ui::rgba(p.map_hex(kCrust) << 8 | 0xaa);
    r.find_match = ui::rgba(kFindMatchTint);
    r.find_match_active = ui::rgba(kFindMatchActiveTint);
    return r;
}

}  // namespace ombrix::app
