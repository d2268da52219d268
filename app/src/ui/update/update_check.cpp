// One update check: the feed is fetched, and a newer release downloaded,
// verified and installed, on the background pool; every step reports to
// the window on the interface thread, and only while the window exists.
// Restarting saves the open note first and starts the installed program.

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/update/release.hpp"
#include "ombrix/update/version.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/update/update_ops.hpp"
#include "ui/update/update_services.hpp"
#include "ui/update/update_state.hpp"
#include "ui/update/update_texts.hpp"

namespace ombrix::app {

namespace {

using S = AutoUpdateStatus;

std::shared_ptr<const UpdateServices> services_of(const AppWindow& w) {
    if (w.env.update_services) return w.env.update_services;
    return std::make_shared<const UpdateServices>(UpdateServices::from_process());
}

// An update text in both languages, from its maker's Chinese and English.
template <typename... Args>
LocalText in_both(std::string (*text)(bool, Args...), std::type_identity_t<Args>... args) {
    return {text(true, args...), text(false, args...)};
}

// A check that ends without installing anything: an installed release
// still waiting for its restart stays installed, so its restart button
// stays; anything else becomes `otherwise`.
void settle(AppWindow& w, const S& before, S::Value otherwise) {
    if (std::holds_alternative<S::Installed>(before.value)) {
        w.update->update_status = before;
    } else {
        w.update->update_status.value = std::move(otherwise);
    }
}

void report_installed(AppWindow& w, const update::JsonRelease& release, WindowCx& cx) {
    w.update->update_status.value = S::Installed{release.version, release.notes};
    set_status(w, in_both(update_texts::installed, release.version));
    cx.notify();
}

void on_installed(AppWindow& w, bool silent, const S& before, const update::JsonRelease& release,
                  core::Result<update::InstallOutcome> done, WindowCx& cx) {
    if (!done) {
        if (silent) {
            settle(w, before, S::Idle{});
        } else {
            w.update->update_status.value = S::Failed{done.error().message()};
            set_status(w, in_both(update_texts::install_failed, done.error().message()));
        }
        cx.notify();
        return;
    }
    // NotNewer here means the install folder already holds this release
    // (installed earlier and not yet restarted into): it is ready all the same.
    report_installed(w, release, cx);
}

void on_feed(AppWindow& w, bool silent, const S& before,
             std::shared_ptr<const UpdateServices> services,
             core::Result<update::JsonRelease> fetched, WindowCx& cx) {
    if (!fetched) {
        if (silent) {
            settle(w, before, S::Idle{});
        } else {
            w.update->update_status.value = S::Failed{fetched.error().message()};
            set_status(w, in_both(update_texts::fetch_failed, fetched.error().message()));
        }
        cx.notify();
        return;
    }
    update::JsonRelease release = std::move(*fetched);
    std::optional<std::string> pending;
    if (auto* installed = std::get_if<S::Installed>(&before.value)) pending = installed->version;
    if (!update::release_wanted(update::APP_VERSION, pending, release.version)) {
        // Nothing newer than what runs, nor than what waits for a restart.
        if (pending) {
            w.update->update_status = before;
            if (!silent) set_status(w, in_both(update_texts::installed, *pending));
        } else {
            w.update->update_status.value = S::UpToDate{std::string(update::APP_VERSION)};
            if (!silent) set_status(w, in_both(update_texts::up_to_date, update::APP_VERSION));
        }
        cx.notify();
        return;
    }
    w.update->update_status.value = S::Downloading{release.version};
    if (!silent) set_status(w, in_both(update_texts::downloading, release.version));
    cx.notify();
    // The reason of a failure is kept in the interface language.
    update::InstallOptions install = services->install;
    install.chinese = prefers_chinese(w.appearance->locale);
    cx.background(
          [release, install = std::move(install)] {
              return update::download_and_install_release(release, install);
          },
          [silent, before, release](AppWindow& self, core::Result<update::InstallOutcome> done,
                                    WindowCx& tcx) {
              on_installed(self, silent, before, release, std::move(done), tcx);
          })
        .detach();
}

}  // namespace

UpdateServices UpdateServices::from_process() {
    UpdateServices services;
    if (const char* env = std::getenv("OMBRIX_UPDATE_URL")) services.feed_url_override = env;
    return services;
}

bool is_placeholder_update_feed(std::string_view feed) {
    std::string_view trimmed = core::trim(feed);
    return trimmed.empty() || trimmed == default_update_feed_url() ||
           trimmed == update::DEFAULT_UPDATE_FEED_URL;
}

std::optional<std::string> effective_update_feed(const AppWindow& w) {
    // Read on every frame the settings are shown: the variable alone, not
    // the whole of this machine's update services.
    std::optional<std::string> override_url;
    if (w.env.update_services) {
        override_url = w.env.update_services->feed_url_override;
    } else if (const char* env = std::getenv("OMBRIX_UPDATE_URL")) {
        override_url = env;
    }
    std::string feed = update::resolve_update_feed_url(w.update->update_feed_url, override_url);
    if (is_placeholder_update_feed(feed)) return std::nullopt;
    return feed;
}

void trigger_update_check(AppWindow& w, bool silent, WindowCx& cx) {
    if (w.update->update_status.busy()) return;
    std::shared_ptr<const UpdateServices> services = services_of(w);
    // The built-in addresses name no release server yet: nothing is fetched,
    // and a check the user asked for says where to set a feed. The status
    // stays as it was: settings says the same while no feed is set.
    std::optional<std::string> feed = effective_update_feed(w);
    if (!feed) {
        if (silent) return;
        set_status(w, in_both(update_texts::no_feed));
        cx.notify();
        return;
    }
    std::string locale = w.appearance->locale;
    S before = w.update->update_status;
    w.update->update_status.value = S::Checking{};
    if (!silent) set_status(w, in_both(update_texts::check_started));
    cx.notify();
    // The reason of a failure is kept in the interface language.
    update::FeedOptions options = services->feed;
    options.chinese = prefers_chinese(locale);
    cx.background(
          [feed = *feed, locale, options = std::move(options)] {
              return update::fetch_latest_release(feed, locale, options);
          },
          [silent, before, services](AppWindow& self, core::Result<update::JsonRelease> fetched,
                                     WindowCx& tcx) {
              on_feed(self, silent, before, services, std::move(fetched), tcx);
          })
        .detach();
}

void restart_to_apply_update(AppWindow& w, WindowCx& cx) {
    // The unsaved mark is the note's own flag: the status text may have been
    // replaced by another message since the edit.
    if (w.doc->note_dirty) {
        // A note that could not be saved keeps the program running: a restart
        // now would lose the edits (the save already said why).
        if (!save_current_note(w, cx)) return;
    } else {
        persist_app_state(w);
    }
    std::shared_ptr<const UpdateServices> services = services_of(w);
    core::VoidResult started =
        services->relaunch ? services->relaunch() : update::spawn_relaunch_process();
    if (started) {
        cx.app().quit();
        return;
    }
    set_status(w, in_both(update_texts::relaunch_failed, started.error().message()));
    cx.notify();
}

}  // namespace ombrix::app
