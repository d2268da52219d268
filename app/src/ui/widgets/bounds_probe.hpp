#pragma once

#include <utility>

#include "ombrix/ui/elements.hpp"

namespace ombrix::app {

// A box over its parent that hands the parent's drawn bounds to `record`.
template <typename Record>
ui::AnyElement bounds_probe(Record record) {
    return ui::canvas([record = std::move(record)](ui::Bounds b, ui::Window&) { record(b); },
                      [](ui::Bounds, ui::Window&) {})
        .absolute()
        .inset_0();
}

}  // namespace ombrix::app
