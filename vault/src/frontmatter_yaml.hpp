#pragma once

// The full reader behind `Frontmatter::from_yaml`: libyaml's parser, the
// YAML node tree and the front-matter reading rules, for every header the
// small reader (frontmatter_fast.hpp) gives up on.

#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::detail {

core::Result<Frontmatter> read_frontmatter_yaml(std::string_view yaml);

}  // namespace ombrix::vault::detail
