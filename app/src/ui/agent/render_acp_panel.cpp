// The agent chat panel: header card (status, connection, command, presets,
// session chips, mode and model), login and permission cards, the
// transcript, the model menu and the composer. It draws `AgentState` and
// keeps nothing between frames but what `AgentTranscriptViews` holds.
//
// Sections: controls · header · cards · transcript · composer · panel

#include "ui/agent/agent_state.hpp"
#include "ui/agent/render_acp_panel.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "i18n/locale.hpp"
#include "i18n/pick_text.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/ui/cached_subtree.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_row_text.hpp"
#include "ui/agent/agent_transcript_views.hpp"
#include "ui/agent/transcript_window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/document/document_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/preview/code_block_lines.hpp"
#include "ui/preview/render_preview_block.hpp"
#include "ui/widgets/bounds_probe.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using agent::AcpConnectionState;

// Text size in px shared by the buttons, cards, rows and answer bodies, so that a change here
// moves them together.
constexpr float kText = 12;
// Slash commands past this count get no chip; the composer takes them from the front of the
// agent's list.
constexpr size_t kSlashChips = 6;
// The prompt box's height at most: five lines, then it scrolls.
constexpr float kPromptMaxHeight = 132;

// The panel's text of `key` (keys "sidebar.agent.…") in the window's language.
std::string tr(const AppWindow& w, std::string_view key) {
    return w.appearance->i18n.t(fmt::format("sidebar.agent.{}", key)).str();
}
std::string trf(const AppWindow& w, std::string_view key, std::initializer_list<TextArg> args) {
    return w.appearance->i18n.tf(fmt::format("sidebar.agent.{}", key), args);
}

// ==== controls ============================================================

// Chip: 2×6 px padding, 4 px corners, raised background, accent text.
ui::Div chip(std::string id, std::string label, ui::Rgba accent, const ThemeRoles& r) {
    // The caller adds the click handler. The label neither names nor identifies the chip: handlers
    // and kept state hang on the id, so two chips in one panel need different ids.
    return chrome_chip(std::move(id), accent, {.bg = r.border}, 6, 2, 4)
        .bg(r.surface_raised)
        .child(ui::text(std::move(label)));
}

// Solid button: accent background, bold dark text.
ui::Div solid(std::string id, std::string label, ui::Rgba background, float pad_x, float pad_y,
              const ThemeRoles& r) {
    // The label keeps to one line and the button does not shrink, which suits short captions. A
    // caller with a long label has to undo both, as the login link does.
    return ui::div()
        .id(std::move(id))
        .px(ui::px(pad_x))
        .py(ui::px(pad_y))
        .rounded(ui::px(4))
        .bg(background)
        .text_size(ui::px(kText))
        .font_weight(ui::FontWeight::BOLD)
        .text_color(r.panel)
        .whitespace_nowrap()
        .flex_shrink_0()
        .cursor_pointer()
        .child(ui::text(std::move(label)));
}

// Cards do not shrink by default, so in a short panel the transcript gives up height first. The
// login card turns shrinking back on for itself.
ui::Div card(ui::Rgba background, ui::Rgba border, float gap) {
    return ui::div()
        .flex_col()
        .flex_shrink_0()
        .gap(ui::px(gap))
        .p(ui::px(8))
        .rounded(ui::px(6))
        .bg(background)
        .border_1()
        .border_color(border)
        .text_size(ui::px(kText));
}

// The height is fixed and what runs over is cut off, which fits the one-line command and key
// fields. The prompt has a box of its own in the composer because it has to grow.
ui::Div input_box(std::string id, const EditorInput& input, float height, ui::Rgba border,
                  const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .w_full()
        .h(ui::px(height))
        .px(ui::px(6))
        .rounded(ui::px(4))
        .bg(r.panel)
        .border_1()
        .border_color(border)
        .overflow_hidden()
        .flex_row()
        .items_center()
        .child(input.entity);
}

// The label is already in the window's language; the colour comes from the theme roles passed in.
struct StatusLook {
    std::string label;
    ui::Rgba colour;
};

// The state is visited twice, and the two visits end in different fallbacks. For the label the
// last branch stands for Failed; for the colour the last return covers Connecting and
// LoginRequired. A state added to the variant without a branch here would therefore read as failed
// but be drawn in the warning colour.
StatusLook status_look(const AppWindow& w, const AcpConnectionState& state, const ThemeRoles& r) {
    std::string_view key = std::visit(
        [](const auto& s) -> std::string_view {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, AcpConnectionState::NotConnected>) {
                return "status.not_connected";
            } else if constexpr (std::is_same_v<S, AcpConnectionState::Connecting>) {
                return "status.connecting";
            } else if constexpr (std::is_same_v<S, AcpConnectionState::LoginRequired>) {
                return "status.login_required";
            } else if constexpr (std::is_same_v<S, AcpConnectionState::Connected>) {
                return "status.connected";
            } else {
                return "status.failed";
            }
        },
        state.value);
    ui::Rgba colour = std::visit(
        [&](const auto& s) -> ui::Rgba {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, AcpConnectionState::NotConnected>) return r.text_faint;
            if constexpr (std::is_same_v<S, AcpConnectionState::Connected>) return r.success;
            if constexpr (std::is_same_v<S, AcpConnectionState::Failed>) return r.danger;
            return r.warning;
        },
        state.value);
    return {tr(w, key), colour};
}

// Failed counts as idle, so after a failure the header offers to connect again. Connecting and
// LoginRequired are not idle: there the same button reads as disconnect, which lets the user give
// up a start or a login that hangs.
bool is_idle(const AcpConnectionState& state) {
    return std::holds_alternative<AcpConnectionState::NotConnected>(state.value) ||
           std::holds_alternative<AcpConnectionState::Failed>(state.value);
}

// ==== header ==============================================================

ui::Div render_header(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Builds the card from the top down: title line, command field, the warning for a command from
    // the vault, the chips, then the mode and model choices when the agent offers some.
    AgentState& a = *w.agent;
    const agent::AcpPanelModel& m = a.model;
    StatusLook status = status_look(w, m.connection_state, r);
    const bool idle = is_idle(m.connection_state);

    ui::Div toggle =
        ui::div()
            .id("acp-always-proceed-toggle")
            .px(ui::px(8))
            .py(ui::px(2))
            .rounded(ui::px(4))
            .font_weight(ui::FontWeight::BOLD)
            .cursor_pointer()
            .whitespace_nowrap()
            .flex_shrink_0()
            .bg(a.acp_always_proceed ? r.success : r.border)
            .text_color(a.acp_always_proceed ? r.panel : r.text_muted)
            .on_click(on_chrome_click(
                cx, [](AppWindow& s, ui::Window&, Cx& c) { toggle_acp_always_proceed(s, c); }))
            .child(ui::text(tr(w, a.acp_always_proceed ? "always_on" : "always_off")));
    // One button serves both directions. Its label and colour follow the state at drawing time,
    // while connect_acp decides what to do when it is pressed.
    ui::Div connect = solid("acp-connect-btn", tr(w, idle ? "connect" : "disconnect"),
                            idle ? r.teal : r.danger, 10, 2, r)
                          .on_click(on_chrome_click(
                              cx, [](AppWindow& s, ui::Window&, Cx& c) { connect_acp(s, c); }));

    // The line may wrap, so in a narrow panel the two buttons move below the name and status as
    // one group instead of being squeezed.
    ui::Div title = ui::div()
                        .flex_row()
                        .flex_wrap()
                        .items_center()
                        .justify_between()
                        .gap(ui::px(4))
                        .child(ui::div()
                                   .flex_row()
                                   .items_center()
                                   .gap(ui::px(6))
                                   .child(ui::div()
                                              .font_weight(ui::FontWeight::BOLD)
                                              .text_color(r.teal)
                                              .whitespace_nowrap()
                                              .child(ui::text("ACP Agent")))
                                   .child(ui::div()
                                              .id("acp-status")
                                              .text_color(status.colour)
                                              .whitespace_nowrap()
                                              .child(ui::text(std::move(status.label)))))
                        .child(ui::div()
                                   .flex_row()
                                   .items_center()
                                   .gap(ui::px(6))
                                   .flex_shrink_0()
                                   .child(std::move(toggle))
                                   .child(std::move(connect)));

    ui::Div chips = ui::div().flex_row().flex_wrap().gap(ui::px(4));
    // This refers to the window's preset cache, which can be dropped and read again later. It is
    // good for this drawing only, so the handlers below must not hold on to it.
    const auto& presets = acp_agent_presets(w);
    chips.child(chip("acp-presets-toggle",
                     trf(w, a.presets_open ? "presets.open" : "presets.closed",
                         {{"count", std::to_string(presets.size())}}),
                     r.accent, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                        s.agent->presets_open = !s.agent->presets_open;
                        c.notify();
                    })));
    for (const auto& preset : presets) {
        // While the list is folded the loop ends on its first pass; the chip above still shows how
        // many presets there are.
        if (!a.presets_open) break;
        // The command is copied so that the click handler owns its text and does not depend on the
        // preset list still being there.
        std::string command = preset.command;
        // A preset a file of the vault defined says so: its command is the
        // vault's, not the program's.
        std::string label = marketplace::is_builtin_agent_preset(preset.id)
                                ? preset.name
                                : trf(w, "vault_preset", {{"name", preset.name}});
        chips.child(chip(fmt::format("acp-preset-{}", preset.id), std::move(label), r.text_muted, r)
                        .on_click(on_chrome_click(cx, [command](AppWindow& s, ui::Window&, Cx& c) {
                            // The list is folded before the preset is used, so the redraw that
                            // follows gives the height back to the transcript.
                            s.agent->presets_open = false;
                            use_acp_preset(s, command, c);
                        })));
    }
    // Offered from the moment a connection starts, so also while it is connecting or waiting for a
    // login, not only once it is connected.
    if (!idle) {
        chips.child(chip("acp-new-session-btn", tr(w, "new_session"), r.success, r)
                        .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                            start_new_acp_session(s, c);
                        })));
    }
    chips.child(chip("acp-open-registry-btn", tr(w, "marketplace"), r.teal, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                        open_marketplace(s, &win, c);
                    })));
    chips.child(chip("acp-save-chat-btn", tr(w, "save_note"), r.warning, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                        save_acp_chat_to_note(s, c);
                    })));
    chips.child(chip("acp-clear-btn", tr(w, "clear"), r.text_faint, r)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { clear_acp_chat(s, c); })));

    // The field's border takes the warning colour under the same flag that adds the line below it,
    // so the two appear and vanish together.
    ui::Div header = card(r.chrome, r.border, 6)
                         .id("acp-header")
                         .child(std::move(title))
                         .child(input_box("acp-command-box", a.agent_command_input, 30,
                                          a.acp_command_from_vault ? r.warning : r.border, r));
    if (a.acp_command_from_vault) {
        // The command was not typed here: it came with the vault.
        header.child(ui::div()
                         .id("acp-command-from-vault")
                         .text_size(ui::px(11))
                         .text_color(r.warning)
                         .child(ui::text(std::string(pick_text(
                             w.appearance->locale,
                             "⚠️ 此命令来自本仓库保存的状态，连接前请确认",
                             "⚠️ This command comes from this vault's saved state: check it "
                             "before connecting")))));
    }
    header.child(std::move(chips));
    // The row is left out when the agent offers neither modes nor models, since an empty row would
    // still take one of the card's gaps.
    if (!m.mode_options.empty() || !m.model_options.empty()) {
        ui::Div choices = ui::div().flex_row().flex_wrap().gap(ui::px(4));
        if (!m.mode_options.empty()) {
            // The model holds the current mode as an id; option_name looks up the text to show for
            // it among the options.
            choices.child(
                chip("acp-mode-cycle",
                     trf(w, "mode", {{"name", agent::option_name(m.mode_options, m.current_mode)}}),
                     r.accent, r)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { cycle_acp_mode(s, c); })));
        }
        if (!m.model_options.empty()) {
            choices.child(
                chip("acp-model-cycle",
                     trf(w, "model",
                         {{"name", agent::option_name(m.model_options, m.current_model)}}),
                     r.success, r)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { cycle_acp_model(s, c); })));
        }
        header.child(std::move(choices));
    }
    return header;
}

// ==== cards ===============================================================

ui::Div render_login_card(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The card is drawn for a list of login methods, a login link, or both, so either part may be
    // missing: without methods the button row holds the link alone.
    const agent::AcpPanelModel& m = w.agent->model;
    // A short panel shrinks the card, which then scrolls: the transcript
    // and the composer below it stay in view.
    ui::Div login = card(r.border, r.warning, 6)
                        .id("acp-login-card")
                        .flex_shrink()
                        .min_h(ui::px(72))
                        .overflow_y_scroll()
                        .child(ui::div()
                                   .flex_shrink_0()
                                   .font_weight(ui::FontWeight::BOLD)
                                   .text_color(r.warning)
                                   .child(ui::text(tr(w, "login.title"))));
    // One key field serves all methods. It appears as soon as a single method takes an API key or
    // an environment variable, and stays away when none of them wants a typed value.
    bool wants_value = false;
    for (const auto& method : m.auth_methods) {
        wants_value = wants_value || method.api_key || !method.env_vars.empty();
    }
    if (wants_value) {
        login.child(
            ui::div()
                .flex_col()
                .flex_shrink_0()
                .gap(ui::px(4))
                .child(ui::div().text_color(r.text_muted).child(ui::text(tr(w, "login.key_hint"))))
                .child(
                    input_box("acp-api-key-box", w.agent->api_key_input, 28, r.border_strong, r)));
    }
    ui::Div buttons = ui::div().flex_row().flex_wrap().flex_shrink_0().gap(ui::px(6));
    for (size_t i = 0; i < m.auth_methods.size(); ++i) {
        // The handler gets its own copy of the method, because the list in the model may have
        // changed by the time the button is pressed.
        agent::AcpAuthMethod method = m.auth_methods[i];
        buttons.child(solid(fmt::format("acp-auth-btn-{}", i), method.name, r.warning, 10, 4, r)
                          .on_click(on_chrome_click(cx, [method](AppWindow& s, ui::Window&, Cx& c) {
                              login_with_method(s, method, c);
                          })));
    }
    if (m.login_link) {
        // A login address can be hundreds of characters without a space:
        // the button wraps it anywhere rather than widen the panel.
        buttons.child(
            solid("acp-open-login-link", trf(w, "login.open_link", {{"url", m.login_link->url}}),
                  r.accent, 10, 4, r)
                .flex_col()
                .whitespace_normal()
                .flex_shrink()
                .min_w(ui::px(0))
                .max_w(ui::relative(1))
                .on_click(on_chrome_click(
                    cx, [](AppWindow& s, ui::Window&, Cx& c) { open_agent_login_link(s, c); })));
    }
    return login.child(std::move(buttons));
}

ui::Div render_permission_card(AppWindow& w, const agent::AcpPermissionRequest& request,
                               const ThemeRoles& r, Cx& cx) {
    // The count includes the request being shown. The card draws one request at a time; the others
    // wait behind it and appear only as a number.
    const size_t waiting = w.agent->model.pending_permissions.size();
    auto button = [&](const char* id, std::string label, ui::Rgba colour, std::string option,
                      bool always) {
        // The request is copied into each button's handler. The reference points into the model's
        // waiting requests, and that list changes when one is answered or the turn is stopped.
        agent::AcpPermissionRequest held = request;
        return solid(id, std::move(label), colour, 8, 2, r)
            .on_click(on_chrome_click(cx, [held, option, always](AppWindow& s, ui::Window&, Cx& c) {
                answer_permission(s, held, option, always, c);
            }));
    };
    std::string header =
        trf(w, "permission.title", {{"kind", request.kind}, {"title", request.title}});
    // The shown request is taken off the count: with three waiting, the title adds that there are
    // 2 more; with one, nothing is added.
    if (waiting > 1) header += trf(w, "permission.more", {{"count", std::to_string(waiting - 1)}});
    return card(r.border, r.warning, 4)
        .id("acp-permission-card")
        .child(ui::div()
                   .font_weight(ui::FontWeight::BOLD)
                   .text_color(r.warning)
                   .child(ui::text(std::move(header))))
        .child(ui::div()
                   .flex_row()
                   .flex_wrap()
                   .items_center()
                   .gap(ui::px(6))
                   .child(button("acp-perm-allow-once", tr(w, "permission.allow_once"), r.success,
                                 request.allow_once_id, false))
                   .child(button("acp-perm-allow-always", tr(w, "permission.allow_always"),
                                 r.warning, request.allow_always_id, true))
                   .child(button("acp-perm-deny", tr(w, "permission.deny"), r.danger,
                                 request.reject_id, false)));
}

// ==== transcript ==========================================================

// A transcript whose answers hold more blocks than this builds only the
// rows and answer blocks near its viewport.
constexpr size_t kVirtualFromBlocks = 64;
// How far beyond the viewport rows and blocks are built.
constexpr float kOverscan = 600;
// The same for the lines of a long code block, whose heights are exact.
constexpr float kCodeOverscan = 200;
// Must equal the gap set on the transcript list in render_transcript. The plan adds it between
// rows, and a difference would shift the spacers a little further with each row.
constexpr float kRowGap = 6;
// Must equal the gap on the answer body in render_answer_body, for the same reason: block
// positions are added up from it.
constexpr float kBlockGap = 4;
// Heights taken for what was never drawn: below what most take, so a frame
// builds more of them rather than leaving part of the viewport empty.
constexpr float kEstimatedBlock = 16;
// Stands in for a row other than an answer until its height has been measured. An answer is
// estimated from its blocks instead.
constexpr float kEstimatedRow = 32;
// An answer's padding and label above its body, and its padding below.
constexpr float kEstimatedBodyOffset = 28;
// Equals the padding of 8 px that render_row puts around an answer, here counted below the body.
constexpr float kAnswerBottom = 8;
// The show-older button above the rows.
constexpr float kEstimatedFoldButton = 24;

// The rows and answer blocks a long transcript builds (see `plan_transcript`).
struct RowPlan {
    // Each built row records where it was drawn.
    std::shared_ptr<AgentTranscriptViews> views;
    // An answer's blocks to build; spacers stand for the others.
    ColumnWindow blocks;
    // The heights the plan took for the answer's blocks, and the part of
    // its body near the viewport, from the body's top.
    std::span<const float> heights;
    // Both ends already include kOverscan. The start is negative when the body begins inside the
    // range instead of above it: a body whose top lies 200 px below the start of the range has a
    // start of -200.
    float from = 0;
    float to = 0;
};

// Takes the place of rows or blocks that are not built, so that the scroll height stays as
// planned. It must not shrink, or the content after it would slide up.
ui::Div spacer(std::string id, float height) {
    return ui::div().id(std::move(id)).w_full().h(ui::px(height)).flex_shrink_0();
}

// The plan, the search for long code and the drawing all come through here within one frame, and
// share the entry kept under the row's position. The row's revision goes along with the text, so a
// message whose text changes needs a new revision.
const markdown::StreamedAnswer& parsed_answer(AppWindow& w, size_t index,
                                              const agent::AcpChatMessage& message) {
    return w.agent->transcript_views->parsed_rows.refresh(
        index, message.revision,
        [&](markdown::StreamedAnswer& parsed) { parsed.update(message.text); });
}

// Block `b` of answer `index` when it is a long code block: what the
// transcript keeps of it, its lines brought up to its text at the row's
// `revision` (looked through once per revision, however many times a frame
// asks). None for any other block.
std::shared_ptr<KeptCodeBlock> long_code_block(AppWindow& w, size_t index, size_t b,
                                               const markdown::Block& block, uint64_t revision) {
    // n lines take at least n - 1 line feeds.
    if (!block.kind.is<markdown::BlockKind::CodeBlock>() ||
        block.text.size() + 1 < kWindowedCodeLines) {
        // This cheap test comes before the map is touched, so short blocks leave no entry behind.
        // Were the limit 10 lines, a text of 8 bytes would be turned away (8 + 1 < 10), while one
        // of 9 bytes would have to be looked through.
        return nullptr;
    }
    // A block that passed the size test gets an entry even if it turns out to have too few lines.
    // The entry remembers the revision, so the text is not gone through again until the row
    // changes.
    KeptAnswerCode& entry = w.agent->transcript_views->code_blocks[{index, b}];
    if (!entry.kept) entry.kept = std::make_shared<KeptCodeBlock>();
    // A new entry starts at revision 0, so the row's revision must be something else for the lines
    // to be read the first time.
    if (entry.revision != revision) {
        entry.kept->lines.update(block.text);
        entry.revision = revision;
    }
    // The line count decides in the end. A code block that is still streaming gives null until it
    // reaches the limit; from then on it is drawn by its lines near the viewport.
    return entry.kept->lines.size() >= kWindowedCodeLines ? entry.kept : nullptr;
}

bool code_folded(const AppWindow& w, size_t row, size_t block) {
    return w.agent->transcript_views->folded_code.contains({row, block});
}

// Folds are kept by row position and block index, not by content, so they must be forgotten when
// the transcript is emptied, as AgentTranscriptViews::forget does.
void toggle_answer_code_fold(AppWindow& w, size_t row, size_t block, Cx& cx) {
    auto& folded = w.agent->transcript_views->folded_code;
    // erase reports 0 when the block was not folded, and only then is it inserted, so one call
    // switches either way.
    if (!folded.erase({row, block})) folded.insert({row, block});
    // This notifies the window, which is one of the two entities render_acp_panel names for its
    // cached subtree, so the panel is built again.
    cx.notify();
}

ui::AnyElement render_answer_body(AppWindow& w, size_t index, const agent::AcpChatMessage& message,
                                  const RowPlan* plan, const ThemeRoles& r, Cx& cx) {
    // Web links in the text are drawn as links.
    const markdown::StreamedAnswer& answer = parsed_answer(w, index, message);
    // Without a plan every block is built and nothing is measured. With one, only the planned
    // range is built: spacers hold the place of the blocks before and after it, and probes record
    // the real heights for the next frame's plan.
    const bool zh = prefers_chinese(w.appearance->locale);
    // This gap also falls between a spacer and the block next to it. The sums below rely on that,
    // and kBlockGap has to match it.
    ui::Div body = ui::div().flex_col().gap(ui::px(4)).text_size(ui::px(kText)).text_color(r.text);
    auto block = [&](size_t b, const CodeWindow* code_window) {
        const markdown::Block& shown = answer.block(b);
        // The block view gets a pointer to this local value, which is gone once the lambda
        // returns. It must be used up during the call and not kept for later frames.
        std::optional<CodeFold> fold;
        if (shown.kind.is<markdown::BlockKind::CodeBlock>()) {
            fold = CodeFold{.folded = code_folded(w, index, b),
                            .toggle = [index, b](AppWindow& s, Cx& c) {
                                // The handler carries the two positions instead of the block,
                                // since a growing answer may be parsed again before the press.
                                toggle_answer_code_fold(s, index, b, c);
                            }};
        }
        return render_block_view(BlockView{.w = w,
                                           .cx = cx,
                                           .roles = r,
                                           .index = b,
                                           .block = shown,
                                           .section_len = 0,
                                           .host = BlockHost::Answer,
                                           .body_size = kText,
                                           .chinese = zh,
                                           .open_link = &open_answer_link,
                                           .code_window = code_window,
                                           .code_fold = fold ? &*fold : nullptr});
    };
    if (!plan) {
        for (size_t b = 0; b < answer.size(); ++b) body.child(block(b, nullptr));
        return ui::AnyElement(std::move(body));
    }
    const ColumnWindow& range = plan->blocks;
    // The spacer's height leaves out the gap after it, because the column adds that itself. With
    // two skipped blocks of 16 px the spacer is 16 + 4 + 16 = 36 px, and the first built block
    // starts at 36 + 4 = 40.
    if (range.first > 0) body.child(spacer(fmt::format("acp-msg-{}-before", index), range.before));
    // The top of block b in the body, from the heights the plan took.
    float top = range.first > 0 ? range.before + kBlockGap : 0;
    // The second bound keeps the index valid should the planned range reach past the blocks the
    // answer has now.
    for (size_t b = range.first; b < range.last && b < answer.size(); ++b) {
        // A long code block builds the lines near the viewport.
        std::optional<CodeWindow> code_window;
        if (auto kept = long_code_block(w, index, b, answer.block(b), message.revision)) {
            // The plan's range reaches 600 px beyond the viewport, but code lines need only 200,
            // so 400 px are taken off at each end. Say the viewport covers 1000 to 1800 in the
            // body, so the range is 400 to 2400, and the block starts at 300: its window runs from
            // 400 - 300 + 400 = 500 to 2400 - 300 - 400 = 1700, which is the viewport within the
            // block (700 to 1500) with 200 px on either side.
            const float trim = kOverscan - kCodeOverscan;
            code_window = CodeWindow{.kept = std::move(kept),
                                     .top = plan->from - top + trim,
                                     .bottom = plan->to - top - trim};
        }
        // Moves on to the next block's top, so it has to come after the code window, which needs
        // this block's own. The planned heights are used because the real ones are known only once
        // the frame is laid out.
        if (b < plan->heights.size()) top += plan->heights[b] + kBlockGap;
        // The block and its probe share a wrapper, so the probe measures this one block and does
        // not count as another child of the body, which would add a gap.
        body.child(ui::div()
                       .flex_col()
                       .child(block(b, code_window ? &*code_window : nullptr))
                       .child(bounds_probe([views = plan->views, index, b](ui::Bounds bounds) {
                           // The probe runs later than this function, and the kept rows may have
                           // been cleared or resized in between, so both indices are checked.
                           // Holding the shared pointer keeps the views themselves alive.
                           if (index >= views->drawn_rows.size()) return;
                           std::vector<float>& heights = views->drawn_rows[index].block_heights;
                           if (b < heights.size()) heights[b] = bounds.size.height;
                       })));
    }
    // Stands for the blocks below the range; without it the row would end early and the transcript
    // could not be scrolled to its real end.
    if (range.last < answer.size()) {
        body.child(spacer(fmt::format("acp-msg-{}-after", index), range.after));
    }
    // The body's top is recorded in window coordinates. The row's probe in render_transcript
    // subtracts the row's own top from it, so the two values must come from the same layout.
    body.child(bounds_probe([views = plan->views, index](ui::Bounds bounds) {
        if (index >= views->drawn_rows.size()) return;
        views->drawn_rows[index].body_y = bounds.origin.y;
        views->drawn_rows[index].body_height = bounds.size.height;
    }));
    return ui::AnyElement(std::move(body));
}

ui::Div render_row(AppWindow& w, size_t i, const agent::AcpChatMessage& message,
                   const RowPlan* plan, const ThemeRoles& r, Cx& cx) {
    // The position counts from the start of the whole transcript, not from the first shown row.
    // Ids, expanded thoughts and kept views therefore stay with their row when the older ones are
    // unfolded.
    const std::string id = fmt::format("acp-msg-{}", i);
    // Tool calls are told apart before the role is looked at. They take a single line, and
    // whatever does not fit the width is cut off.
    if (agent::is_tool_call_row(message)) {
        return ui::div()
            .id(id)
            .flex_shrink_0()
            .px(ui::px(8))
            .py(ui::px(4))
            .rounded(ui::px(4))
            .bg(r.chrome)
            .border_1()
            .border_color(r.surface_raised)
            .text_size(ui::px(kText))
            .text_color(r.teal)
            .whitespace_nowrap()
            .overflow_hidden()
            .child(ui::text(agent_row_text(w, message)));
    }
    if (message.role == "thought") {
        // Thoughts start out closed: only positions put into the set by a press are drawn with
        // their text.
        const bool open = w.agent->acp_expanded_thoughts.contains(i);
        const size_t chars = core::char_count(message.text);
        ui::Div row =
            ui::div()
                .id(id)
                .flex_shrink_0()
                .flex_col()
                .gap(ui::px(4))
                .px(ui::px(8))
                .py(ui::px(6))
                .rounded(ui::px(6))
                .bg(r.chrome)
                .border_1()
                .border_color(r.surface_raised)
                .text_size(ui::px(kText))
                .child(ui::div()
                           .id(fmt::format("acp-thought-toggle-{}", i))
                           .flex_row()
                           .items_center()
                           .cursor_pointer()
                           .text_color(r.text_muted)
                           .on_click(on_chrome_click(cx,
                                                     [i](AppWindow& s, ui::Window&, Cx& c) {
                                                         auto& set = s.agent->acp_expanded_thoughts;
                                                         // The same erase-or-insert switch as for folded
                                                         // code, keyed by the row's position alone.
                                                         if (!set.erase(i)) set.insert(i);
                                                         c.notify();
                                                     }))
                           .child(ui::text(trf(w, open ? "thought.open" : "thought.closed",
                                               {{"count", std::to_string(chars)}}))));
        // A closed thought adds no text element at all, so a long one costs only its title line.
        if (open) row.child(ui::div().text_color(r.text_faint).child(ui::text(message.text)));
        return row;
    }
    // The label is a key below "sidebar.agent.", translated when the row is built.
    struct RoleLook {
        const char* label;
        ui::Rgba background;
        ui::Rgba label_colour;
    };
    // A role that is none of the three named ones gets the system look. Its text still reads as
    // written, because agent_row_text rewords only rows whose role is exactly "system".
    RoleLook look = message.role == "user"        ? RoleLook{"role.user", r.border, r.accent}
                    : message.role == "assistant" ? RoleLook{"role.assistant", r.surface, r.text}
                    : message.role == "plan"      ? RoleLook{"role.plan", r.chrome, r.warning}
                                                  : RoleLook{"role.system", r.chrome, r.teal};
    ui::Div row = ui::div()
                      .id(id)
                      .flex_shrink_0()
                      .flex_col()
                      .gap(ui::px(4))
                      .p(ui::px(8))
                      .rounded(ui::px(6))
                      .bg(look.background)
                      .text_size(ui::px(kText))
                      .child(ui::div()
                                 .font_weight(ui::FontWeight::BOLD)
                                 .text_color(look.label_colour)
                                 .child(ui::text(tr(w, look.label))));
    if (message.role == "assistant") {
        // Only answers make use of the plan; for the other roles the pointer is ignored and the
        // row is built whole.
        row.child(render_answer_body(w, i, message, plan, r, cx));
        // The button sits below the body and makes the row taller than its body and label. The
        // plan allows for this by keeping the measured difference between row and body height.
        if (auto mermaid = agent::extract_mermaid_block(message.text)) {
            std::string block = *mermaid;
            // Aligned to the start so that the column does not stretch the button over the full
            // width. The handler keeps its own copy of the diagram's text.
            row.child(
                solid(fmt::format("acp-to-canvas-{}", i), tr(w, "to_canvas"), r.accent_alt, 8, 4, r)
                    .mt(ui::px(4))
                    .self_start()
                    .on_click(on_chrome_click(cx, [block](AppWindow& s, ui::Window&, Cx& c) {
                        send_mermaid_to_canvas(s, block, c);
                    })));
        }
    } else if (message.role == "system" && message.text == kAgentGreeting) {
        row.child(ui::div().text_color(r.text).child(ui::text(tr(w, "greeting"))));
    } else {
        // In a column the text takes the row's width, so a long address or
        // path in a notice wraps anywhere rather than run past the panel.
        row.child(
            ui::div().flex_col().text_color(r.text).child(ui::text(agent_row_text(w, message))));
    }
    return row;
}

// The vectors hold one entry for each shown row, counted from the first row that is not hidden, so
// entry k belongs to message hidden + k. Block windows and body ranges are filled in only for the
// rows to be built.
struct TranscriptPlan {
    // The shown rows (position less the hidden count) to build.
    ColumnWindow rows;
    // Per shown row: its answer blocks to build, the heights taken for its
    // blocks and the part of its body near the viewport.
    std::vector<ColumnWindow> blocks;
    // RowPlan holds spans into these vectors, so the plan must stay alive and unchanged while the
    // rows are built. The entry of a row that is not an answer stays empty.
    std::vector<std::vector<float>> block_heights;
    // The first value is the start of the range and the second its end, measured from the top of
    // the row's body and with the overscan included.
    std::vector<std::pair<float, float>> body_ranges;
};

// Whether an answer among the shown rows holds a long code block.
bool shows_long_code(AppWindow& w, size_t hidden) {
    // Stops at the first long code block it finds. A folded one counts as well, since only the
    // number of lines is looked at.
    const auto& messages = w.agent->model.messages;
    for (size_t i = hidden; i < messages.size(); ++i) {
        if (messages[i].role != "assistant") continue;
        const markdown::StreamedAnswer& answer = parsed_answer(w, i, messages[i]);
        for (size_t b = 0; b < answer.size(); ++b) {
            if (long_code_block(w, i, b, answer.block(b), messages[i].revision)) return true;
        }
    }
    return false;
}

// Which rows and blocks to build, from where they were drawn last; none
// when the transcript is short enough to build whole.
std::optional<TranscriptPlan> plan_transcript(AppWindow& w, size_t hidden) {
    // Works in three passes: count the blocks to see whether a plan is worth it, give each shown
    // row a height from its last drawing or an estimate, then cut the range around the viewport
    // out of the rows and, within the chosen rows, out of their blocks.
    AgentState& a = *w.agent;
    const auto& messages = a.model.messages;
    // Relies on hidden being no larger than the number of messages, as the subtraction is
    // unsigned.
    const size_t shown = messages.size() - hidden;
    size_t blocks = 0;
    for (size_t i = hidden; i < messages.size(); ++i) {
        if (messages[i].role == "assistant") blocks += parsed_answer(w, i, messages[i]).size();
    }
    // A transcript of 64 blocks is still built whole and one of 65 is planned. The search for long
    // code is needed only below that limit, where one block of many lines can still make the whole
    // too costly to build.
    if (blocks <= kVirtualFromBlocks && !shows_long_code(w, hidden)) return std::nullopt;

    std::vector<DrawnRow>& drawn = a.transcript_views->drawn_rows;
    // New rows come in with height 0, which means not drawn yet. Rows that were there keep what
    // was measured, and the probes find an entry for every position built in this frame.
    drawn.resize(messages.size());
    TranscriptPlan plan;
    plan.blocks.resize(shown);
    plan.body_ranges.resize(shown);
    std::vector<float> row_heights(shown);
    std::vector<std::vector<float>>& block_heights = plan.block_heights;
    block_heights.resize(shown);
    for (size_t k = 0; k < shown; ++k) {
        const size_t i = hidden + k;
        DrawnRow& d = drawn[i];
        if (messages[i].role != "assistant") {
            // Measured heights are taken as they are, so a change in the panel's width shows in
            // the plan only after the row has been built and measured again.
            row_heights[k] = d.height > 0 ? d.height : kEstimatedRow;
            continue;
        }
        const markdown::StreamedAnswer& answer = parsed_answer(w, i, messages[i]);
        // Blocks that arrived since the last frame are added with height 0 and get the estimate
        // below. The kept list stays at 0 for them until a probe measures them; the estimates go
        // only into the plan's copy.
        d.block_heights.resize(answer.size());
        std::vector<float>& heights = block_heights[k];
        heights.reserve(d.block_heights.size());
        for (float h : d.block_heights) heights.push_back(h > 0 ? h : kEstimatedBlock);
        // A long code block is as tall as its lines make it, also in the
        // frame it grew in: where the transcript's end lies depends on it.
        // The last block may be one still growing; the others are those
        // kept since they were drawn or grew last.
        if (!heights.empty())
            (void)long_code_block(w, i, heights.size() - 1, answer.block(heights.size() - 1),
                                  messages[i].revision);
        // The map is ordered by row and then by block, so the search lands on the row's first kept
        // block and the loop ends where the next row begins. Asking long_code_block inside the
        // loop uses keys that are already there, so nothing is inserted along the way.
        const auto& kept_blocks = a.transcript_views->code_blocks;
        for (auto it = kept_blocks.lower_bound({i, 0});
             it != kept_blocks.end() && it->first.first == i; ++it) {
            const size_t b = it->first.second;
            // Block indices rise within a row, so after the first one past the end the rest can be
            // skipped too.
            if (b >= heights.size()) break;
            // A folded block does not take the height of its lines; it keeps the last measured
            // height or the estimate.
            if (code_folded(w, i, b)) continue;
            if (auto kept = long_code_block(w, i, b, answer.block(b), messages[i].revision)) {
                // This replaces the measured height, which belongs to the previous frame and would
                // be too small for a block that has grown since.
                heights[b] = kept->height();
            }
        }
        // For a row drawn before, only the body's share is exchanged: a row of 500 px whose body
        // took 460 and now comes to 480 is planned at 500 - 460 + 480 = 520. A row never drawn
        // gets 28 px above the body and 8 below it.
        const float body = column_height(heights, kBlockGap);
        // A drawn row keeps what is around its body (a Mermaid button too).
        row_heights[k] = d.height > 0 && d.body_height > 0
                             ? d.height - d.body_height + body
                             : kEstimatedBodyOffset + body + kAnswerBottom;
    }

    const ui::ScrollHandle& scroll = a.chat_scroll;
    // Before the first layout the viewport has no height, so 1200 px is assumed; with 0 the first
    // frame could leave part of the panel empty.
    const float viewport = scroll.bounds().size.height > 0 ? scroll.bounds().size.height : 1200;
    // The button for older rows shifts the rows down by 24 + 6 = 30 px. Its height is an estimate,
    // since no probe measures it.
    const float rows_top = hidden > 0 ? kEstimatedFoldButton + kRowGap : 0;
    // The full height is needed to place the viewport at the end when a scroll to the bottom is
    // pending: the stored offset then still belongs to the shorter transcript of the frame before.
    const float total = rows_top + column_height(row_heights, kRowGap);
    // Streaming keeps the transcript at its end.
    const float top =
        scroll.state().pending_bottom ? std::max(0.0f, total - viewport) : scroll.offset().y;
    // From here on positions count from the top of the first shown row. With an offset of 1000, a
    // viewport of 800 and the button shown, the range runs from 1000 - 600 - 30 = 370 to 1000 +
    // 800 + 600 - 30 = 2370.
    const float from = top - kOverscan - rows_top;
    const float to = top + viewport + kOverscan - rows_top;
    plan.rows = column_window(row_heights, kRowGap, from, to);
    // Same rule as for blocks: the height before the range lacks the gap that follows it, so the
    // first built row starts one gap further down.
    float y = plan.rows.first > 0 ? plan.rows.before + kRowGap : 0;
    for (size_t k = plan.rows.first; k < plan.rows.last; ++k) {
        const DrawnRow& d = drawn[hidden + k];
        // Once the body has been measured, its recorded distance from the row's top is used; until
        // then the estimate of 28 px stands in.
        const float body_top = y + (d.body_height > 0 ? d.body_offset : kEstimatedBodyOffset);
        // Shifts the range into the body's own coordinates. With a range of 370 to 2370 and a row
        // at 300 whose body starts 28 px down, the body's range is 42 to 2042. A row without
        // blocks passes an empty list here, and render_row does not use the result.
        plan.blocks[k] = column_window(block_heights[k], kBlockGap, from - body_top, to - body_top);
        plan.body_ranges[k] = {from - body_top, to - body_top};
        // Goes on with the planned height of the row, the same one column_window was given, so
        // positions and range agree.
        y += row_heights[k] + kRowGap;
    }
    return plan;
}

ui::Div render_transcript(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    AgentState& a = *w.agent;
    const auto& messages = a.model.messages;
    // The plan and the drawing below both take this one count, so row k means the same message in
    // both.
    const size_t hidden = agent::hidden_row_count(messages.size(), a.acp_show_all_messages);
    // The gap has to equal kRowGap. The list takes the height left over by the other cards, and
    // its minimum of 0 lets it become smaller than its content and scroll.
    ui::Div list = ui::div()
                       .id("acp-chat-scroll")
                       .flex_1()
                       .min_h(ui::px(0))
                       .flex_col()
                       .gap(ui::px(6))
                       .overflow_y_scroll()
                       .track_scroll(a.chat_scroll);
    if (hidden > 0) {
        list.child(chrome_chip("acp-show-older-msgs-btn", r.text_muted, {.bg = r.border}, 8, 4, 4)
                       .bg(r.surface_raised)
                       .whitespace_normal()
                       .on_click(on_chrome_click(cx,
                                                 [](AppWindow& s, ui::Window&, Cx& c) {
                                                     // The fold goes away as a whole: from the next
                                                     // drawing on no row is hidden, however many there
                                                     // are.
                                                     s.agent->acp_show_all_messages = true;
                                                     c.notify();
                                                 }))
                       .child(ui::text(trf(w, "folded", {{"count", std::to_string(hidden)}}))));
    }
    std::optional<TranscriptPlan> plan = plan_transcript(w, hidden);
    // A short transcript is built without spacers or probes, so no heights are recorded. When it
    // later needs a plan, rows that were never measured start from the estimates.
    if (!plan) {
        for (size_t i = hidden; i < messages.size(); ++i) {
            list.child(render_row(w, i, messages[i], nullptr, r, cx));
        }
        return list;
    }
    // No spacer is added when the range starts at the first row, because even one without height
    // would bring a gap with it.
    if (plan->rows.first > 0) list.child(spacer("acp-rows-before", plan->rows.before));
    for (size_t k = plan->rows.first; k < plan->rows.last; ++k) {
        const size_t i = hidden + k;
        // The plan for one row lives for this pass of the loop only. The probe below therefore
        // copies the shared pointer and the position and not the plan.
        const RowPlan row_plan{.views = w.agent->transcript_views,
                               .blocks = plan->blocks[k],
                               .heights = plan->block_heights[k],
                               .from = plan->body_ranges[k].first,
                               .to = plan->body_ranges[k].second};
        // The probe is added to the finished row, so it measures the whole of it, label and
        // Mermaid button included.
        list.child(render_row(w, i, messages[i], &row_plan, r, cx)
                       .child(bounds_probe([views = row_plan.views, i](ui::Bounds bounds) {
                           if (i >= views->drawn_rows.size()) return;
                           DrawnRow& drawn = views->drawn_rows[i];
                           drawn.height = bounds.size.height;
                           // Other rows and answers not yet measured have no body height and are
                           // left alone. For an answer, a body at 228 in a window where the row
                           // starts at 200 gives an offset of 28, which stays true however far the
                           // transcript is scrolled.
                           if (drawn.body_height > 0) {
                               drawn.body_offset = drawn.body_y - bounds.origin.y;
                           }
                       })));
    }
    // Both sides count shown rows, so the hidden ones are taken off the total before comparing.
    if (plan->rows.last < messages.size() - hidden) {
        list.child(spacer("acp-rows-after", plan->rows.after));
    }
    return list;
}

// ==== composer ============================================================

ui::Div render_model_menu(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const agent::AcpPanelModel& m = w.agent->model;
    ui::Div menu = ui::div()
                       .id("acp-model-menu")
                       .flex_col()
                       .flex_shrink_0()
                       .gap(ui::px(4))
                       .p(ui::px(6))
                       .rounded(ui::px(6))
                       .bg(r.chrome)
                       .border_1()
                       .border_color(r.success)
                       .text_size(ui::px(kText));
    for (size_t i = 0; i < m.model_options.size(); ++i) {
        const auto& option = m.model_options[i];
        // Compared by id, since names are only for display and two models may share one.
        const bool current = option.id == m.current_model;
        // The handler owns the id, as the agent may send another list of models while the menu is
        // open.
        std::string id = option.id;
        menu.child(ui::div()
                       .id(fmt::format("acp-model-opt-{}", i))
                       .px(ui::px(8))
                       .py(ui::px(4))
                       .rounded(ui::px(4))
                       .cursor_pointer()
                       .bg(current ? r.border : r.surface)
                       .text_color(current ? r.success : r.text)
                       .hover([hover_bg = r.border](ui::StyleBuilder& s) { s.bg(hover_bg); })
                       .on_click(on_chrome_click(cx, [id](AppWindow& s, ui::Window&,
                                                          Cx& c) { choose_acp_model(s, id, c); }))
                       .child(ui::text(current ? fmt::format("✓ {}", option.name) : option.name)));
    }
    return menu;
}

ui::Div render_composer(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // From top to bottom: the slash-command chips if the agent has commands, the prompt box, then
    // a line with the note and model buttons on the left and stop and send on the right.
    AgentState& a = *w.agent;
    const agent::AcpPanelModel& m = a.model;
    ui::Div composer = card(r.chrome, r.border, 6).id("acp-composer");
    if (!m.available_commands.empty()) {
        ui::Div slash = ui::div().flex_row().flex_wrap().gap(ui::px(4));
        for (size_t i = 0; i < m.available_commands.size() && i < kSlashChips; ++i) {
            std::string name = m.available_commands[i].name;
            slash.child(
                chip(fmt::format("acp-slash-cmd-{}", i), fmt::format("/{}", name), r.teal, r)
                    .on_click(on_chrome_click(cx, [name](AppWindow& s, ui::Window& win, Cx& c) {
                        // The window is handed over so that the prompt can take the keyboard after
                        // the chip has filled it in.
                        put_slash_command(s, name, &win, c);
                    })));
        }
        composer.child(std::move(slash));
    }
    // The prompt grows with its lines up to a few, then scrolls.
    composer.child(ui::div()
                       .id("acp-prompt-box")
                       .w_full()
                       .min_h(ui::px(32))
                       .max_h(ui::px(kPromptMaxHeight))
                       .px(ui::px(6))
                       .rounded(ui::px(4))
                       .bg(r.panel)
                       .border_1()
                       .border_color(r.border)
                       .overflow_y_scroll()
                       .track_scroll(a.prompt_scroll)
                       .flex_col()
                       .child(a.agent_prompt_input.entity));

    // This changes only the colours and the caption. The button can still be pressed, and
    // send_acp_prompt is what deals with an encrypted note.
    const bool encrypted = open_note_encrypted(w);
    ui::Div note_button =
        ui::div()
            .id("acp-send-note-btn")
            .px(ui::px(8))
            .py(ui::px(4))
            .rounded(ui::px(4))
            .border_1()
            .cursor_pointer()
            .whitespace_nowrap()
            .bg(encrypted ? r.encrypted_row : r.surface_raised)
            .border_color(encrypted ? r.warning : r.border)
            .text_color(encrypted ? r.warning : r.accent_alt)
            .hover([hover_bg = r.border](ui::StyleBuilder& s) { s.bg(hover_bg); })
            .on_click(on_chrome_click(
                cx, [](AppWindow& s, ui::Window&, Cx& c) { send_acp_prompt(s, true, c); }))
            .child(ui::text(tr(w, encrypted ? "note.encrypted" : "note.attach")));

    ui::Div bottom =
        ui::div().flex_row().flex_wrap().items_center().justify_between().gap(ui::px(4)).child(
            std::move(note_button));
    if (!m.model_options.empty()) {
        std::string name = agent::option_name(m.model_options, m.current_model);
        // Without a name to show, the button falls back to the wording for the default model, so
        // it is never just an arrow.
        if (name.empty()) name = tr(w, "default_model");
        bottom.child(chrome_chip("acp-bottom-model-btn", r.success, {.bg = r.border}, 8, 4, 4)
                         .bg(r.surface_raised)
                         .on_click(on_chrome_click(cx,
                                                   [](AppWindow& s, ui::Window&, Cx& c) {
                                                       // Only switches the flag; build_panel draws the menu
                                                       // between the transcript and the composer.
                                                       s.agent->acp_model_menu_open =
                                                           !s.agent->acp_model_menu_open;
                                                       c.notify();
                                                   }))
                         .child(ui::text(fmt::format("{} ▾", name))));
    }
    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(4));
    // Stop appears beside send while a turn is running and does not replace it, so send_acp_prompt
    // can also be called during a turn.
    if (m.busy) {
        right.child(solid("acp-cancel-btn", tr(w, "stop"), r.danger, 8, 4, r)
                        .on_click(on_chrome_click(
                            cx, [](AppWindow& s, ui::Window&, Cx& c) { stop_acp_turn(s, c); })));
    }
    right.child(solid("acp-send-btn", tr(w, "send"), r.accent, 10, 4, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                        // False sends the prompt alone; the note button calls the same function
                        // with true.
                        send_acp_prompt(s, false, c);
                    })));
    bottom.child(std::move(right));
    return composer.child(std::move(bottom));
}

// The panel's regions, top to bottom.
ui::AnyElement build_panel(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The regions sit in one column in which the transcript alone stretches, so each card that
    // appears takes its height from there and the composer stays at the bottom.
    AgentState& a = *w.agent;
    ui::Div panel = ui::div()
                        .id("acp-panel")
                        .flex_1()
                        .min_h(ui::px(0))
                        .min_w(ui::px(0))
                        .flex_col()
                        .gap(ui::px(8))
                        .text_size(ui::px(kText))
                        .child(render_header(w, r, cx));
    if (!a.model.auth_methods.empty() || a.model.login_link)
        panel.child(render_login_card(w, r, cx));
    // The pointer refers to a request inside the model and is null when none is to be shown. It is
    // used at once and not kept.
    if (const auto* request = agent::shown_permission(a.model)) {
        panel.child(render_permission_card(w, *request, r, cx));
    }
    panel.child(render_transcript(w, r, cx));
    // The flag can still be set when the agent no longer offers any models, so the list is checked
    // as well; otherwise an empty frame would be drawn.
    if (a.acp_model_menu_open && !a.model.model_options.empty()) {
        panel.child(render_model_menu(w, r, cx));
    }
    panel.child(render_composer(w, r, cx));
    return ui::AnyElement(std::move(panel));
}

}  // namespace

// ==== panel ===============================================================

ui::AnyElement render_acp_panel(AppWindow& w, AgentPanelHost host, const ThemeRoles& r, Cx& cx) {
    // The panel reads the window and its redraw entity, which the event pump
    // notifies: the window part around the panel is drawn again then, and
    // the window's other parts are kept.
    const char* key = host == AgentPanelHost::Sidebar ? "agent-panel-sidebar" : "agent-panel-pane";
    // The key differs by host, so the sidebar and the pane each keep a subtree of their own. The
    // builder can run after this call has returned, so it takes the entity handle and a copy of
    // the theme roles and holds neither `w` nor `r`.
    return ui::AnyElement(ui::cached_subtree(
        key, {w.agent->panel_redraw.entity_id(), cx.entity_id()},
        [entity = cx.entity(), roles = r](ui::Window&, ui::App& app) {
            // Goes back through the entity to reach the window and a context that belong to the
            // moment of building.
            return entity.update(
                app, [&](AppWindow& self, Cx& pcx) { return build_panel(self, roles, pcx); });
        }));
}

}  // namespace ombrix::app
