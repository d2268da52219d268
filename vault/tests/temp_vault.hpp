#pragma once

#include <gtest/gtest.h>

#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault::testing {

using ombrix::testing::TempFolder;

// Opens the folder as a vault; a failure fails the test.
inline Vault open_vault(const TempFolder& dir) {
    auto vault = Vault::open(dir.path());
    EXPECT_TRUE(vault.has_value()) << vault.error().full_message();
    return std::move(*vault);
}

}  // namespace ombrix::vault::testing
