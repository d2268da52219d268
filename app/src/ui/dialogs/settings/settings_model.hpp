#pragma once

// What the settings dialog shows, apart from drawing it: which pack and
// preset are marked, and the texts of the software-update section.

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::app {

struct AutoUpdateStatus;  // ui/update/update_state.hpp

// A pack button is marked when its code equals the window's locale, ASCII
// case ignored; an empty locale counts as "zh-CN".
bool is_active_locale_pack(std::string_view pack_code, std::string_view locale);

// A preset pill is marked when its id equals the theme id byte for byte, or
// the theme id is empty and the preset is "catppuccin-mocha".
bool is_active_theme_preset(std::string_view preset_id, std::string_view theme_id);

// The colour role of the status line.
enum class UpdateLineTone : uint8_t { Faint, Accent, Warning, Success, Danger };

struct UpdateStatusLine {
    std::string text;
    UpdateLineTone tone = UpdateLineTone::Faint;
    friend bool operator==(const UpdateStatusLine&, const UpdateStatusLine&) = default;
};

// The one-line report of `status`, Chinese or English by `locale`. An
// installed release's notes for that locale follow after " — " when they
// hold more than blanks. While idle with no feed set (`feed_set` false) it
// says so, in the words a check asked for then says.
UpdateStatusLine update_status_line(const AutoUpdateStatus& status, std::string_view locale,
                                    bool feed_set = true);

// Which button sits beside the automatic-update switch.
enum class UpdateButton : uint8_t { Check, Restart };
UpdateButton update_button(const AutoUpdateStatus& status);

// The check button's text: "Checking..." while busy, else "Check Now".
std::string update_check_label(const AutoUpdateStatus& status, bool zh);

}  // namespace ombrix::app
