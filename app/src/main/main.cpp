// Process entry: the export switch, logging, the vault choice and its two
// start lines, then the interface loop with the icon, key bindings, menus
// and the one main window.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QtCore/QtGlobal>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtWidgets/QMainWindow>
#include <spdlog/spdlog.h>

#include "main/allocator.hpp"
#include "main/desktop_credentials.hpp"
#include "main/dock_icon.hpp"
#include "main/logging.hpp"
#include "main/startup.hpp"
#include "main/window_placement.hpp"
#include "markdown_editor/key_map.hpp"
#include "ombrix/core/orphan_reaper.hpp"
#include "ombrix/core/process_tree.hpp"
#include "ombrix/marketplace/feed.hpp"
#include "ombrix/ui/native_window.hpp"
#include "ombrix/update/install_folder.hpp"
#include "shell_state/global_state.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/terminal/terminal_ops.hpp"
#include "ui/app_menu.hpp"
#include "ui/app_window.hpp"
#include "ui/native_menu.hpp"
#include "ui/vault_session/vault_opening.hpp"

namespace {

using namespace ombrix;
namespace fs = std::filesystem;

void route_qt_messages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::string text = message.toStdString();
    switch (type) {
        case QtDebugMsg:
            spdlog::debug("qt: {}", text);
            break;
        case QtInfoMsg:
            spdlog::info("qt: {}", text);
            break;
        case QtWarningMsg:
            spdlog::warn("qt: {}", text);
            break;
        default:
            spdlog::error("qt: {}", text);
            break;
    }
}

std::optional<fs::path> executable_path() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

// The first loadable icon file; none leaves the default icon.
std::optional<std::string> find_icon() {
    std::error_code ec;
    std::optional<fs::path> cwd = fs::current_path(ec);
    if (ec) cwd.reset();
    auto found = app::first_decodable_icon(
        app::icon_candidates(executable_path(), cwd, fs::path(OMBRIX_ASSETS_DIR)),
        [](const fs::path& file) {
            QImageReader reader(QString::fromStdString(file.string()));
            return !reader.read().isNull();
        });
    if (!found) return std::nullopt;
    return found->string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (app::wants_marketplace_export(args)) {
        std::puts(marketplace::export_builtin_marketplace_manifest_json().c_str());
        return 0;
    }

    const app::CommandLine command = app::parse_command_line(args);
    switch (command.action) {
        case app::CommandLineAction::PrintHelp:
            std::fputs(app::usage_text().c_str(), stdout);
            return 0;
        case app::CommandLineAction::PrintVersion:
            std::puts(app::version_line().c_str());
            return 0;
        case app::CommandLineAction::UsageError:
            std::fprintf(stderr, "ombrix: unknown option \"%s\"\n%s",
                         command.unknown_option.c_str(), app::usage_text().c_str());
            return 2;
        case app::CommandLineAction::Run:
            break;
    }

    app::configure_allocator();
    app::configure_logging(std::getenv("OMBRIX_LOG"), std::getenv("NO_COLOR"));
    // Orphans of terminal commands and agents are adopted here instead of by
    // init, so stopping a command or an agent can still find and end them.
    if (auto adopted = core::become_child_subreaper(); !adopted) {
        spdlog::warn("Could not adopt orphaned child processes: {}", adopted.error().message());
    }
    // Adopted orphans (a file manager an opener left behind, a command's
    // leftovers) are reaped as they end instead of lingering as zombies.
    auto orphan_reaper = core::OrphanReaper::start();
    if (!orphan_reaper) {
        spdlog::warn("Could not reap orphaned child processes: {}",
                     orphan_reaper.error().message());
    }
    // Trees replaced by an update stay until the next start; this is it.
    if (auto install = update::locate_install_folder(update::LocateInputs::current())) {
        update::remove_retired_trees(*install);
        update::remove_stale_work_folders(*install);
    }
    qInstallMessageHandler(route_qt_messages);

    auto global_file = app::config_path(app::home_dir());
    app::OmbrixGlobalState global = app::OmbrixGlobalState::load(global_file);
    app::VaultChoiceInputs inputs;
    inputs.args = args;
    inputs.last_vault = global.last_vault;
    inputs.documents_folder = app::find_documents_folder();
    std::error_code ec;
    inputs.working_folder = fs::current_path(ec);
    fs::path vault_path = app::choose_vault_path(inputs);
    app::OmbrixGlobalState::load(global_file).record_vault(global_file, vault_path);

    std::puts(app::start_banner_line().c_str());
    std::puts(app::loading_line(vault_path).c_str());
    std::fflush(stdout);
    // The vault is scanned while the UI kit and the key bindings are set up.
    app::VaultOpening opening(vault_path);

    ui::App ui_app;
    ui::QtPlatform platform(ui_app);

    std::optional<std::string> icon = find_icon();
    if (icon) QGuiApplication::setWindowIcon(QIcon(QString::fromStdString(*icon)));

    if (auto keys = app::bind_editor_keys(ui_app); !keys) {
        std::fprintf(stderr, "Failed to bind editor keys: %s\n",
                     keys.error().full_message().c_str());
        return 1;
    }
    if (auto keys = app::bind_terminal_keys(ui_app); !keys) {
        std::fprintf(stderr, "Failed to bind terminal keys: %s\n",
                     keys.error().full_message().c_str());
        return 1;
    }
    app::app_menu::register_actions(ui_app);
    if (auto bound = ui_app.bind_keys(app::global_key_bindings()); !bound) {
        std::fprintf(stderr, "Failed to bind keys: %s\n", bound.error().full_message().c_str());
        return 1;
    }
    ui_app.on_action<app::app_menu::QuitApp>(
        [](const app::app_menu::QuitApp&, ui::App& a) { a.quit(); });
    std::vector<fs::path> menu_vaults = app::OmbrixGlobalState::load(global_file).recent_vaults;

    app::AppEnvironment env = app::AppEnvironment::from_process();
    env.menu_recent_vaults = menu_vaults;
    auto window_entity = app::open_window_on(ui_app, opening.take(), std::move(env));
    if (!window_entity) {
        std::fprintf(stderr, "Failed to open vault: %s\n",
                     window_entity.error().full_message().c_str());
        return 1;
    }

    // Secret preferences and agent keys go to the desktop's keyring when the
    // session has one; else they are kept in memory for this session.
    if (auto keyring = app::open_desktop_credential_store()) {
        window_entity->update(ui_app, [&](app::AppWindow& w, ui::Context<app::AppWindow>&) {
            w.agent->credentials = std::move(keyring);
        });
    }

    // The window opens whole inside the screen's free area.
    ui::Bounds screen_area;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        screen_area = {{static_cast<float>(free.x()), static_cast<float>(free.y())},
                       {static_cast<float>(free.width()), static_cast<float>(free.height())}};
    }
    const ui::Bounds placed = app::initial_window_bounds(screen_area);
    ui::WindowOptions options;
    options.title = "Ombrix | 极速个人知识库";
    options.size = placed.size;
    // The window opens in its theme's chrome colour, so no other colour flashes first.
    options.background = window_entity->read(ui_app).roles().chrome;
    options.icon_path = icon;
    ui::NativeWindow window(ui_app, *window_entity, options);
    if (!window.qt_window()) {
        std::fprintf(stderr, "Failed to open main window\n");
        return 1;
    }
    window.qt_window()->move(static_cast<int>(placed.origin.x), static_cast<int>(placed.origin.y));

    // The menus speak the window's language, and follow it when it changes.
    ui::Subscription menu_language =
        app::keep_menu_language(window, ui_app, *window_entity, menu_vaults);
    // The menus follow the window's theme.
    ui::Subscription menu_theme = app::keep_menu_theme(window, ui_app, *window_entity);
    window.show();
    window.qt_window()->raise();
    window.qt_window()->activateWindow();
    platform.run();
    return 0;
}
