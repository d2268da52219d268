/*
 * Answers the consent dialog's two questions: installing a catalogue plugin and letting a local
 * plugin use the network. Each question lives in its own optional slot of the marketplace's
 * consent state, and the overlay is open while either slot is set, so setting or clearing a slot
 * is what opens or closes the dialog. The approving functions move the waiting item out of its
 * slot first and then do the work with their own copy, and every path that changes a slot ends in
 * cx.notify() so the window redraws.
 */
#include "ui/dialogs/plugin_consent/plugin_consent_ops.hpp"

#include <fmt/core.h>

#include <optional>
#include <utility>
#include <variant>

#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/consent.hpp"
#include "ombrix/marketplace/network_approval.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void approve_and_install_pending_plugin(AppWindow& w, ui::Context<AppWindow>& cx) {
    // A reference to the slot itself, not to the entry in it, so the ConsentOutdated branch below
    // can fill it again after the reset.
    auto& pending = w.marketplace->consent.pending_plugin_install;
    if (!pending) return;
    marketplace::RegistryPluginEntry shown = std::move(*pending);
    // Moving out of an optional leaves it engaged, so the reset is what closes the dialog. A
    // second call then stops at the check above.
    pending.reset();
    const fs::path folder = plugins_folder(w);
    auto outcome = marketplace::approve_and_install(folder, shown, marketplace_catalogue_entries(w),
                                                    marketplace_install_options(w));
    // The visitor takes each alternative by non-const reference, so its message or entry can be
    // moved out. The decay strips that reference, without which none of the is_same_v tests would
    // match.
    std::visit(
        [&](auto& result) {
            using R = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<R, marketplace::ConsentInstalled>) {
                // Runs only once the install has succeeded, as the new plugin's commands must
                // already lie in the folder to be found.
                w.doc->plugin_slash_commands = plugins::discover_plugin_slash_commands(folder);
                forget_acp_agent_presets(w);
                show_toast(w,
                           LocalText{fmt::format("已授权并成功安装「{}」", shown.name),
                                     fmt::format("Allowed and installed \"{}\"", shown.name)},
                           ToastKind::Success, cx);
            } else if constexpr (std::is_same_v<R, marketplace::ConsentOutdated>) {
                // Filling the slot again keeps the dialog open, now showing the catalogue's
                // current entry. The next approval is therefore checked against what the user has
                // just seen.
                pending = std::move(result.current);
            } else if constexpr (std::is_same_v<R, marketplace::ConsentNotSaved>) {
                set_status(w, std::move(result.message));
            } else {
                // Takes every remaining alternative, so one added to the variant must have a
                // message that show_toast accepts or be given a branch of its own.
                show_toast(w, std::move(result.message), ToastKind::Error, cx);
            }
        },
        outcome);
    cx.notify();
}

void cancel_pending_plugin_install(AppWindow& w, ui::Context<AppWindow>& cx) {
    w.marketplace->consent.pending_plugin_install.reset();
    cx.notify();
}

void ask_plugin_network_approval(AppWindow& w, const plugins::PluginManifest& manifest,
                                 ui::Context<AppWindow>& cx) {
    // Replaces any network question still waiting. If an install is waiting too, this one shows
    // only after that is answered.
    w.marketplace->consent.pending_network_approval = PendingNetworkApproval{
        .plugin_id = manifest.id, .name = manifest.name, .description = manifest.description};
    cx.notify();
}

void approve_pending_network_access(AppWindow& w, ui::Context<AppWindow>& cx) {
    auto& pending = w.marketplace->consent.pending_network_approval;
    if (!pending) return;
    // Taken out before the write, so the question closes even when saving fails; the user then has
    // to press the row's network button again.
    const PendingNetworkApproval asked = std::move(*pending);
    pending.reset();
    // The list shows the new approval at once, wherever approvals are kept.
    w.marketplace->catalogue.reset();
    // `saved` is declared in the if itself, which keeps its error readable in the failure branch.
    if (auto saved = marketplace::approve_plugin_network(approval_store_of(w), asked.plugin_id,
                                                         marketplace::approval_timestamp_now());
        !saved) {
        const std::string error = saved.error().message();
        show_toast(w,
                   LocalText{fmt::format("保存权限审批凭据失败: {}", error),
                             fmt::format("Could not save the approval: {}", error)},
                   ToastKind::Error, cx);
    } else {
        show_toast(
            w,
            LocalText{
                fmt::format("已授权「{}」访问网络", asked.name),
                fmt::format("“{}” may now fetch from the network",
                            marketplace::english_plugin_texts(asked.plugin_id, asked.name).name)},
            ToastKind::Success, cx);
    }
    cx.notify();
}

void cancel_pending_network_access(AppWindow& w, ui::Context<AppWindow>& cx) {
    w.marketplace->consent.pending_network_approval.reset();
    cx.notify();
}

}  // namespace ombrix::app
