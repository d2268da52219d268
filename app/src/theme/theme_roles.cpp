/*
 * Turns the active palette into the full set of colours that views draw with. Each opaque role
 * starts from its base-design hex, passes through role_hex for the palette's own version and ends
 * as a ui colour. The translucent roles skip that step, because their values carry an alpha byte.
 * Nothing is cached here, so a palette change shows as soon as the roles are built again.
 */
#include "theme/theme_roles.hpp"

namespace ombrix::app {

namespace {

// Row and tint backgrounds that the palette's remapping table leaves dark.
// Under a light palette their text is remapped to a dark colour, so drawn
// as they are they would put dark text on a dark row; light palettes draw
// them in light forms of the same purpose instead.
struct LightForm {
    uint32_t base;
    uint32_t light;
};
constexpr LightForm kLightForms[] = {
    {base_hex::kTreeGuide, 0xccd0da},
    {base_hex::kTreeRowHover, 0xd0d4de},
    {base_hex::kTableCellHover, 0xd0d4de},
    {base_hex::kTreeRowSelected, 0xccd0da},
    {base_hex::kTreeRowOpen, 0xbcc0cc},
    {base_hex::kEncryptedRow, 0xf2e2d2},
    {base_hex::kSelectionTint, 0xdce3f7},
    {base_hex::kInfoBackground, 0xdde6f7},
    {base_hex::kSuccessBackground, 0xecf6ea},
    {base_hex::kWarningBackground, 0xfcf3e1},
    {base_hex::kErrorBackground, 0xfbe6ea},
    {base_hex::kChip, 0xe6e9ef},
    {base_hex::kSky, 0x04a5e5},
    {base_hex::kBranchTint, 0xdcefd9},
    {base_hex::kStopTint, 0xf5d5dc},
    {base_hex::kStopTintHover, 0xefc2cd},
};

// Light palettes try the table first and fall back to map_hex. With a light palette kChip
// (0x24283b) gives 0xe6e9ef, while kText has no entry and goes to map_hex. Dark palettes skip the
// table.
uint32_t role_hex(const ThemePalette& p, uint32_t hex) {
    if (p.light) {
        for (const LightForm& form : kLightForms) {
            if (form.base == hex) return form.light;
        }
    }
    return p.map_hex(hex);
}

}  // namespace

ThemeRoles theme_roles(const ThemePalette& p) {
    using namespace base_hex;
    auto m = [&](uint32_t hex) { return ui::rgb(role_hex(p, hex)); };
    // Each field is assigned below, so a role added to the struct needs its own line here.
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
    r.table_cell_hover = m(kTableCellHover);
    r.chip = m(kChip);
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
    r.peach = m(kPeach);
    r.pink = m(kPink);
    r.danger = m(kRed);
    r.sky = m(kSky);
    r.branch_tint = m(kBranchTint);
    r.stop_tint = m(kStopTint);
    r.stop_tint_hover = m(kStopTintHover);
    r.info_background = m(kInfoBackground);
    r.success_background = m(kSuccessBackground);
    r.warning_background = m(kWarningBackground);
    r.error_background = m(kErrorBackground);
    r.backdrop = ui::rgba(p.shadow_tint);
    // The last byte is alpha: 0x3d is 61 of 255, about 24% opaque, and the active match's 0x88 is
    // about 53%.
    r.find_match = ui::rgba(kFindMatchTint);
    r.find_match_active = ui::rgba(kFindMatchActiveTint);
    return r;
}

}  // namespace ombrix::app
