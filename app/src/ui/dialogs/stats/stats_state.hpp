#pragma once

// The vault statistics dialog.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ui/dialogs/stats/vault_statistics.hpp"

namespace ombrix::app {

struct Overlay;

struct StatsDialogState {
    bool stats_modal_open = false;
    // Computed when the dialog opens and after each of its actions or a
    // vault change; never per frame.
    std::shared_ptr<const VaultStatistics> figures;
    // Its diagnostics list, made with the figures.
    std::shared_ptr<const std::vector<DiagnosticRow>> diagnostic_rows;
    // The vault and tree generation they were computed for.
    std::filesystem::path figures_root;
    uint64_t figures_generation = 0;
    ui::ScrollHandle diagnostics_scroll;
};

// Its entry in the overlay table.
Overlay stats_overlay();

}  // namespace ombrix::app
