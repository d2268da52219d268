#include <cstdio>
#include <string>
#include <vector>

#include "main/startup.hpp"
#include "ombrix/vault/vault.hpp"

int main(int argc, char** argv) {
    using namespace ombrix;
    std::vector<std::string> args(argv, argv + argc);
    if (app::wants_marketplace_export(args)) {
        std::puts("[]");
        return 0;
    }

    app::VaultChoiceInputs inputs;
    inputs.args = args;
    inputs.documents_folder = app::find_documents_folder();
    inputs.working_folder = std::filesystem::current_path();
    std::filesystem::path vault_path = app::choose_vault_path(inputs);

    std::puts(app::start_banner_line().c_str());
    std::puts(app::loading_line(vault_path).c_str());
    std::fflush(stdout);

    auto vault = vault::Vault::open(vault_path);
    if (!vault) {
        std::fprintf(stderr, "Failed to open vault: %s\n", vault.error().full_message().c_str());
        return 1;
    }
    return 0;
}
