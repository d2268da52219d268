#pragma once

// The consent dialog's two answers.

#include "ombrix/plugins/manifest.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Takes the waiting entry out (the dialog closes), records the approval of
// exactly the permissions it declares and installs it. When the
// catalogue's copy of the entry now declares other permissions, nothing is
// written and the dialog asks again about those. A failed approval write
// says "保存权限审批凭据失败: {}" and installs nothing; a failed install
// shows "安装插件失败: {}" (the approval stays); success shows
// "已授权并成功安装「{}」" and takes the plugins' slash commands anew.
void approve_and_install_pending_plugin(AppWindow& w, ui::Context<AppWindow>& cx);

// Drops the waiting entry; nothing is written.
void cancel_pending_plugin_install(AppWindow& w, ui::Context<AppWindow>& cx);

// A local plugin row's network button: asks the user (the dialog opens)
// whether the plugin `manifest` may fetch from the network.
void ask_plugin_network_approval(AppWindow& w, const plugins::PluginManifest& manifest,
                                 ui::Context<AppWindow>& cx);

// Records the waiting plugin's network approval (the dialog closes); its
// fetches work from its next run on. A failed write says why and approves
// nothing.
void approve_pending_network_access(AppWindow& w, ui::Context<AppWindow>& cx);

// Drops the waiting network question; nothing is written.
void cancel_pending_network_access(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
