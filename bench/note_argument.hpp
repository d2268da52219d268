#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ombrix/core/file_io.hpp"

namespace ombrix::bench {

// The editor benchmarks take an optional note file as their first argument
// (before any benchmark flags). Reads it and removes it from argv; nothing
// when there is none. Exits with a message when the file can't be read.
inline std::optional<std::string> take_note_argument(int& argc, char**& argv) {
    if (argc <= 1 || argv[1][0] == '-') return std::nullopt;
    auto text = core::read_file_utf8(argv[1]);
    if (!text) {
        std::fprintf(stderr, "Failed to read note at \"%s\": %s\n", argv[1],
                     text.error().full_message().c_str());
        std::exit(1);
    }
    argv[1] = argv[0];
    --argc;
    ++argv;
    return std::move(*text);
}

}  // namespace ombrix::bench
