#pragma once

#include "ombrix/bases/base_row.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::bases {

// Fills a note row's status, tags and words from its cache entry in one
// pass over the body (see `build_base_rows`).
void fill_note_fields(BaseRowFields& row, const vault::CachedNoteEntry& note);

}  // namespace ombrix::bases
