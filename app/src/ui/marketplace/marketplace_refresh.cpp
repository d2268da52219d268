// Refreshing the marketplace feed without blocking the window: the fetch
// runs on the background pool and its result is applied here, on the
// interface thread, only while the window exists.

#include <fmt/core.h>

#include <memory>
#include <utility>

#include "ombrix/marketplace/feed.hpp"
#include "ui/app_window.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// A refresh the user asked for says how it went: inside the dialog while it
// is open (the status bar is dimmed behind it), else in the status bar.
void report_refresh(AppWindow& w, LocalText text, bool failed) {
    if (w.marketplace->marketplace_open) {
        w.marketplace->refresh_notice = MarketplaceRefreshNotice{std::move(text), failed};
    } else {
        set_status(w, std::move(text));
    }
}

}  // namespace

void refresh_marketplace_from_remote(AppWindow& w, bool force, ui::Context<AppWindow>& cx) {
    MarketplaceState& m = *w.marketplace;
    if (m.marketplace_refreshing) return;
    // With no remote catalogue set there is nothing to fetch: the built-in
    // entries and the cache stay, and a refresh the user asked for says how
    // to set one.
    if (!marketplace::is_marketplace_feed_set(m.marketplace_feed_url)) {
        if (force) {
            report_refresh(w,
                           LocalText{"未设置远程插件目录：设置环境变量 OMBRIX_MARKETPLACE_FEED_URL "
                                     "为插件目录地址后重启，当前显示内置插件",
                                     "No remote plugin catalogue is set: set "
                                     "OMBRIX_MARKETPLACE_FEED_URL to a catalogue address and "
                                     "restart; the built-in plugins are shown"},
                           true);
            cx.notify();
        }
        return;
    }
    m.marketplace_refreshing = true;
    if (force) m.refresh_notice.reset();
    cx.notify();
    cx.background(
          [url = m.marketplace_feed_url, folder = plugins_folder(w),
           fetch = marketplace::FeedFetchOptions{.fetch = m.marketplace_fetch}] {
              return marketplace::fetch_remote_marketplace_manifest(url, folder, fetch);
          },
          [force](AppWindow& self, core::Result<marketplace::MarketplaceManifest> fetched,
                  ui::Context<AppWindow>& tcx) {
              MarketplaceState& s = *self.marketplace;
              s.marketplace_refreshing = false;
              if (fetched) {
                  s.marketplace_entries =
                      std::make_shared<const std::vector<marketplace::RegistryPluginEntry>>(
                          std::move(fetched->plugins));
                  ++s.marketplace_entries_generation;
                  if (force) {
                      report_refresh(self,
                                     LocalText{"插件市场已同步至云端最新源",
                                               "The marketplace is up to date with its feed"},
                                     false);
                  }
              } else if (force) {
                  report_refresh(self,
                                 LocalText{fmt::format("同步失败: {}，已使用本地底座",
                                                       fetched.error().message()),
                                           fmt::format("Sync failed: {}; showing the built-in list",
                                                       fetched.error().message())},
                                 true);
              }
              tcx.notify();
          })
        .detach();
}

}  // namespace ombrix::app
