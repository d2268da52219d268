// The Calendar tab: a month of day cells marking daily notes, today and the
// open note, with month and day stepping and the month's note list.

#include <fmt/core.h>

#include "i18n/pick_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/calendar_model.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"
#include "dates/dates.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The displayed month lives in the sidebar state, so a redraw finds the same month again. It is
// kept there as a signed number and cast to the unsigned one YearMonth takes. The cast checks
// nothing, so a negative value would come out as a huge month.
YearMonth shown_month(const AppWindow& w) {
    return {w.right_sidebar->calendar_year, static_cast<uint32_t>(w.right_sidebar->calendar_month)};
}

// Only stores the month. The click handlers call notify() after it themselves, as without that the
// panel would not be drawn again with the new month.
void show_month(AppWindow& w, YearMonth m) {
    w.right_sidebar->calendar_year = m.year;
    w.right_sidebar->calendar_month = static_cast<int32_t>(m.month);
}

// Gives the bars' buttons one look and leaves them without an action: each caller chains its own
// on_click. Callers may also override a setting made here by setting it again, as the
// jump-to-today button does with its side padding (6 px for 8).
ui::Div nav_button(const char* id, const char* label, ui::Rgba fg, ui::Rgba bg, ui::Rgba hover) {
    return ui::div()
        .id(id)
        .py(ui::px(4))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .bg(bg)
        .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(fg)
        .whitespace_nowrap()
        .flex_row()
        .justify_center()
        .child(ui::text(label));
}

// ---- month bar and daily-note bar ----

ui::Div render_month_bar(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Used for the title alone. The step handlers read the month again when they run.
    YearMonth m = shown_month(w);
    const bool zh = prefers_chinese(w.appearance->locale);
    // Builds the click handler for the two arrows, with -1 for the previous month and 1 for the
    // next. The handler keeps only delta and asks for the displayed month at the time of the
    // click, so it steps from the current state and not from a month remembered at drawing. The
    // outer lambda may hold cx by reference because it is used only while the bar is being built.
    auto step = [&cx](int32_t delta) {
        return cx.listener([delta](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
            show_month(self, step_month(shown_month(self), delta));
            c.notify();
        });
    };
    // The title pads its numbers with zeros, so year 2024 and month 3 read "2024-03".
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .child(nav_button("cal-prev-month", "◀", r.text, r.chrome, r.border).on_click(step(-1)))
        .child(ui::div()
                   .id("cal-month-title")
                   .text_size(ui::px(14))
                   .font_weight(uint16_t{700})
                   .text_color(r.warning)
                   .child(ui::text(fmt::format("{:04}-{:02}", m.year, m.month))))
        .child(
            ui::div()
                .flex_row()
                .items_center()
                .gap(ui::px(4))
                .child(nav_button("cal-jump-today", zh ? "今" : "Now", r.accent, r.chrome, r.border)
                           .px(ui::px(6))
                           .on_click(cx.listener(
                               [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                   // Takes today's year and month from the same date text the rest
                                   // of the panel uses. If that text does not parse, the displayed
                                   // month stays as it is. This button only moves the grid and
                                   // opens no note, unlike the today button in the bar below.
                                   auto today = parse_ymd(today_text(self.env.now()));
                                   if (!today) return;
                                   show_month(self, {today->year, today->month});
                                   c.notify();
                               })))
                .child(nav_button("cal-next-month", "▶", r.text, r.chrome, r.border)
                           .on_click(step(1))));
}

// These buttons open notes, while those of the month bar only change which month is displayed.
// Nothing here calls show_month.
ui::Div render_daily_note_bar(bool zh, const ThemeRoles& r, Cx& cx) {
    // The offset counts in days or notes as open_adjacent_daily_note takes it: -1 goes back, 1
    // goes forward. It is captured by value because the handler outlives this call.
    auto adjacent = [&cx](int64_t offset) {
        return cx.listener([offset](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                    Cx& c) { open_adjacent_daily_note(self, offset, &window, c); });
    };
    // A zero basis with grow and shrink gives the three buttons equal widths whatever the length
    // of their labels. The side padding of nav_button is set to zero, as it would otherwise add to
    // each button's least width in a narrow sidebar.
    auto grow = [](ui::Div d) {
        return std::move(d).flex_grow().flex_shrink().flex_basis(ui::px(0)).px(ui::px(0));
    };
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::px(4))
        .child(grow(nav_button("cal-prev-day-note", zh ? "◀ 前一天" : "◀ Prev", r.text, r.chrome,
                               r.border))
                   .on_click(adjacent(-1)))
        .child(grow(nav_button("cal-today-note", zh ? "📅 今日日记" : "📅 Today", r.warning, r.border,
                               r.border_strong))
                   .on_click(cx.listener(
                       [](AppWindow& self, const ui::ClickEvent&, ui::Window& window, Cx& c) {
                           // The date is worked out at the click and not at drawing, so a panel
                           // left open past midnight opens the new day's note.
                           open_daily_note_for_date(self, today_text(self.env.now()), &window, c);
                       })))
        .child(grow(nav_button("cal-next-day-note", zh ? "后一天 ▶" : "Next ▶", r.text, r.chrome,
                               r.border))
                   .on_click(adjacent(1)));
}

// ---- weekday header and day cells ----

ui::Div render_weekdays(bool zh, const ThemeRoles& r) {
    // The columns start with Sunday, so month_weeks must put Sunday at position 0 of a week. The
    // gap of 4 px and the zero basis repeat those of the day cells, which keeps each name above
    // its column.
    ui::Div row = ui::div().flex_row().gap(ui::px(4));
    static constexpr const char* kChinese[] = {"日", "一", "二", "三", "四", "五", "六"};
    static constexpr const char* kEnglish[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    // Both arrays must keep the same length. Only then do they have one type that the conditional
    // can yield as an array; otherwise it would decay to a pointer, which a range-based for cannot
    // walk.
    for (const char* name : zh ? kChinese : kEnglish) {
        row.child(ui::div()
                      .flex_grow()
                      .flex_shrink()
                      .flex_basis(ui::px(0))
                      .flex_row()
                      .justify_center()
                      .text_size(ui::px(12))
                      .font_weight(uint16_t{700})
                      .text_color(r.text_faint)
                      .child(ui::text(name)));
    }
    return row;
}

// Turns the look already decided by day_look into colours, and uses key both for the element id
// and as the date to open on a click.
ui::Div render_day(const std::string& key, uint32_t day, const DayLook& look, const ThemeRoles& r,
                   Cx& cx) {
    // Fill, border and number are chosen separately, so one cell can show several things at once.
    // A look of Selected, Today and OnSelected gives an accent_alt cell with a warning border and
    // the number in the panel colour.
    ui::Rgba fill = look.fill == DayFill::Selected ? r.accent_alt
                    : look.fill == DayFill::Noted  ? r.surface_raised
                                                   : r.chrome;
    ui::Rgba border = look.border == DayBorder::Today   ? r.warning
                      : look.border == DayBorder::Noted ? r.success
                                                        : r.surface_raised;
    ui::Rgba number = look.number == DayNumber::OnSelected ? r.panel
                      : look.number == DayNumber::Noted    ? r.success
                      : look.number == DayNumber::Today    ? r.warning
                                                           : r.text_muted;
    // The hover and click handlers run after this function has returned, so they hold copies of
    // the colour and of key and no references to the parameters.
    return ui::div()
        .id("cal-day-" + key)
        .flex_grow()
        .flex_shrink()
        .flex_basis(ui::px(0))
        .h(ui::px(28))
        .rounded(ui::px(6))
        .border_1()
        .border_color(border)
        .bg(fill)
        .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
        .cursor_pointer()
        .flex_col()
        .items_center()
        .justify_center()
        .text_size(ui::px(12))
        .font_weight(uint16_t{look.bold ? uint16_t{700} : uint16_t{400}})
        .text_color(number)
        .child(ui::text(std::to_string(day)))
        .on_click(cx.listener([key](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                    Cx& c) { open_daily_note_for_date(self, key, &window, c); }));
}

// Draws one row per week and seven equal cells per row. Today's date comes in as a parameter, so
// all cells are compared with the same day.
ui::Div render_grid(const AppWindow& w, const std::string& today, const ThemeRoles& r, Cx& cx) {
    YearMonth m = shown_month(w);
    const auto& dates = w.right_sidebar->calendar_note_dates;
    ui::Div grid = ui::div().id("cal-grid").flex_col().gap(ui::px(4));
    auto weeks = month_weeks(m);
    for (size_t wk = 0; wk < weeks.size(); ++wk) {
        ui::Div row = ui::div().id(fmt::format("cal-week-{}", wk)).flex_row().gap(ui::px(4));
        for (size_t pos = 0; pos < 7; ++pos) {
            const auto& cell = weeks[wk][pos];
            // A position without a day still gets an element as wide and high as a day cell.
            // Without it the days of that week would spread over the whole row and leave their
            // weekday columns. May 2024 starts on a Wednesday, so positions 0 to 2 of its first
            // week are such blanks.
            if (!cell) {
                row.child(ui::div()
                              .id(fmt::format("cal-empty-{}-{}", wk, pos))
                              .flex_grow()
                              .flex_shrink()
                              .flex_basis(ui::px(0))
                              .h(ui::px(28)));
                continue;
            }
            // The key is matched against the open note's title, today's text and the note dates,
            // so date_key must write dates in the same form as all three. The open note is known
            // here by its title alone, not by its path.
            std::string key = date_key(m.year, m.month, *cell);
            DayLook look = day_look(day_marks(key, w.doc->title, today, dates));
            row.child(render_day(key, *cell, look, r, cx));
        }
        grid.child(std::move(row));
    }
    return grid;
}

// ---- the month's notes ----

ui::Div render_month_notes(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Takes the same dates and the same month as the grid, so the list and the marked cells agree.
    auto notes = month_note_list(w.right_sidebar->calendar_note_dates, shown_month(w));
    // The pattern depends on the locale and is known only at run time, hence fmt::runtime; fmt
    // cannot check it while compiling, so each translation must keep its one placeholder. Three
    // notes give "Daily notes this month (3)". Without notes the caption stays and shows 0.
    ui::Div list =
        ui::div()
            .id("cal-month-notes")
            .flex_col()
            .gap(ui::px(6))
            .pt(ui::px(8))
            .border_t_1()
            .border_color(r.border)
            .child(ui::div()
                       .id("cal-month-caption")
                       .text_size(ui::px(12))
                       .font_weight(uint16_t{700})
                       .text_color(r.text_muted)
                       .child(ui::text(fmt::format(
                           fmt::runtime(pick_text(w.appearance->locale, "本月日记 ({} 篇)",
                                                  "Daily notes this month ({})")),
                           notes.size()))));
    // The date serves as the element id, so a date must not occur twice in the list. The click
    // handler holds its own copy because notes is gone by then.
    for (const std::string& date : notes) {
        list.child(ui::div()
                       .id("cal-list-" + date)
                       .py(ui::px(4))
                       .px(ui::px(8))
                       .rounded(ui::px(6))
                       .bg(r.chrome)
                       .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                       .cursor_pointer()
                       .text_size(ui::px(12))
                       .text_color(r.success)
                       .child(ui::text(fmt::format("📓 {}", date)))
                       .on_click(cx.listener(
                           [date](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                  Cx& c) { open_daily_note_for_date(self, date, &window, c); })));
    }
    return list;
}

}  // namespace

// Builds the whole panel anew from the sidebar state on each call. A month button changes that
// state and notifies, and the next call then draws the title, the grid and the note list for the
// new month. Nothing is cached here.
ui::Div render_calendar_panel(const AppWindow& w, const ThemeRoles& r, SidebarCx& cx) {
    std::string today = today_text(w.env.now());
    const bool zh = prefers_chinese(w.appearance->locale);
    return ui::div()
        .id("calendar-panel")
        .flex_col()
        .gap(ui::px(12))
        .child(render_month_bar(w, r, cx))
        .child(render_daily_note_bar(zh, r, cx))
        .child(render_weekdays(zh, r))
        .child(render_grid(w, today, r, cx))
        .child(render_month_notes(w, r, cx));
}

}  // namespace ombrix::app
