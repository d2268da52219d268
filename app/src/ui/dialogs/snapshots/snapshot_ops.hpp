#pragma once

// What the snapshot dialog does: its list and comparison, creating and
// restoring snapshots.

#include <filesystem>
#include <string_view>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"

namespace ombrix::app {

class AppWindow;

// The comparison text of the vault as the dialog shows it: one row per
// line (a carriage return before a line feed dropped, no row after a final
// line feed), the marks exchanged so that the note's lines read "- " and
// the snapshot's "+ ".
std::vector<SnapshotDiffRow> snapshot_diff_rows(std::string_view diff);

// Lists the open note's snapshots and compares the selected one with the
// note as the editor holds it (unsaved edits included), when the dialog has
// not done so for this note since its last action.
void refresh_snapshot_dialog(AppWindow& w, ui::App& app);

// Snapshots hold plain text: on an encrypted note none is taken and none is
// written over it. True (with a status message) when `note` is encrypted.
bool refuse_snapshot_of_encrypted(AppWindow& w, const std::filesystem::path& note);

// Selects a snapshot and compares it.
void select_snapshot(AppWindow& w, std::string id, ui::Context<AppWindow>& cx);

// Saves the note, snapshots it and selects the new snapshot. Refused on an
// encrypted note; failures are reported in the status bar.
void create_snapshot_from_dialog(AppWindow& w, ui::Context<AppWindow>& cx);

// Saves the note and takes an automatic snapshot, then writes the selected
// snapshot over the note and reloads it with no undo step back. Refused on
// an encrypted note; failures keep the dialog open and are reported.
void restore_selected_snapshot(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
