// Stepping from one daily note to the next or the previous day's.

#include "ui/app_window.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/calendar_model.hpp"
#include "dates/dates.hpp"

namespace ombrix::app {

void open_adjacent_daily_note(AppWindow& w, int64_t offset, ui::Window* window, WindowCx& cx) {
    // The step starts from the open note when its title is a date, otherwise from today; with
    // neither date nothing happens.
    auto from = parse_ymd(w.doc.title);
    if (!from) from = parse_ymd(today_text(w.env.now()));
    if (!from) return;
    // The shift crosses month ends: 2024-02-29 and an offset of 1 give 2024-03-01.
    auto day = shift_ymd(from->year, from->month, from->day, offset);
    if (!day) return;
    // The calendar turns to the month of the note being opened.
    w.right_sidebar.calendar_year = day->year;
    w.right_sidebar.calendar_month = static_cast<int32_t>(day->month);
    open_daily_note_for_date(w, date_key(day->year, day->month, day->day), window, cx);
}

}  // namespace ombrix::app
