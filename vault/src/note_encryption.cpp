/*
 * Turns notes on disk from plain text into encrypted payloads and back, and reads either form.
 * Each operation first confines the path to the vault and works only on the confined result. The
 * writers make all their checks and do the encryption or decryption before touching the file, and
 * update the vault's set of encrypted notes only after the write succeeded. The readers form a
 * chain: one method gets the plain text, the next splits it into note parts, and the last drops
 * the header from those.
 */
#include <sys/stat.h>

#include <fmt/format.h>

#include "file_ops_internal.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault {

namespace {

// Another hard link would keep the note's plain text under its name once
// this one holds the payload (the write goes through a new file). A note
// that already holds a payload leaves only a payload behind.
core::VoidResult refuse_plain_hard_links(const fs::path& resolved, bool unless_encrypted) {
    struct stat st {};
    // A path that cannot be examined passes, since there is no second name to protect. A link
    // count of 1 means this name is the only one.
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1) return {};
    if (unless_encrypted && detail::starts_with_encrypted_magic(resolved)) return {};
    return core::fail(fmt::format(
        "Cannot encrypt {}: the note has other hard links, which would keep its plain text",
        core::quoted_path(resolved)));
}

}  // namespace

// Encrypts an existing plain note in place. A note that already holds a payload is refused,
// because encrypting it again would wrap the payload in a second one.
core::VoidResult Vault::encrypt_note_file(const fs::path& path, std::string_view password) {
    auto checked = confine(path);
    if (!checked) {
        return core::fail(std::move(checked.error())
                              .context(fmt::format("Failed to write encrypted note: {}",
                                                   core::quoted_path(resolve_path(path)))));
    }
    const fs::path& resolved = *checked;
    if (auto refused = refuse_plain_hard_links(resolved, false); !refused) return refused;
    // Renaming a new file over the note needs write permission on the folder, not on the note, so
    // a read-only note has to be refused explicitly.
    if (auto refused = core::refuse_read_only_file(resolved); !refused) {
        return core::fail(std::move(refused.error())
                              .context(fmt::format("Failed to write encrypted note: {}",
                                                   core::quoted_path(resolved))));
    }
    // A note that holds a payload (whole or damaged) is encrypted already:
    // said as such, not as a file that cannot be read.
    if (detail::starts_with_encrypted_magic(resolved)) {
        auto bytes = core::read_file_bytes(resolved);
        // Starting with the magic is not enough to be refused here. A file that is neither a
        // payload nor a damaged one, or whose bytes could not be read, goes on to read_raw, and
        // any error from there is the one reported.
        if (bytes && (crypto::is_encrypted_payload(*bytes) || crypto::payload_damage(*bytes))) {
            return core::fail(
                core::ErrorKind::Invalid,
                fmt::format("笔记已加密，无需再次加密 / The note {} is already encrypted",
                            core::quoted_path(resolved)));
        }
    }
    auto text = read_raw(resolved);
    if (!text) return core::fail(text.error());
    auto payload = crypto::encrypt_payload(*text, password);
    if (!payload) return core::fail(payload.error());

    auto failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to write encrypted note: {}", core::quoted_path(resolved))));
    };
    // Through a temporary file and a rename: a failed write leaves the note
    // as it was.
    if (auto written = core::write_file_atomic(resolved, *payload); !written) {
        return failed(written.error());
    }
    // Reached only once the payload is on disk, so a failed write leaves the cache and the
    // encrypted set as they were. The cached entry has to go because it was made from the plain
    // text.
    drop_cached(resolved);
    add_encrypted(resolved);
    bump_generation();
    return {};
}

// Encrypts text handed in by the caller and replaces the file with it. Unlike encrypt_note_file it
// accepts a note that is already encrypted, the usual case when saving an edit. The old payload is
// not opened, so the password given here becomes the note's password whatever it was before.
core::VoidResult Vault::save_encrypted_note(const fs::path& path, std::string_view text,
                                            std::string_view password, PathOrigin origin) {
    auto checked = confine(path, origin);
    // The fallback path serves only the error message; nothing is read or written through it, as
    // the check below returns first.
    const fs::path resolved = checked.value_or(resolve_path(path));
    auto failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to write encrypted note: {}", core::quoted_path(resolved))));
    };
    if (!checked) return failed(checked.error());
    // With true, an existing payload may have other hard links: they keep the older payload, not
    // plain text.
    if (auto refused = refuse_plain_hard_links(resolved, true); !refused) return refused;
    if (auto refused = core::refuse_read_only_file(resolved); !refused)
        return failed(refused.error());
    auto payload = crypto::encrypt_payload(text, password);
    if (!payload) return core::fail(payload.error());
    if (auto written = core::write_file_atomic(resolved, *payload); !written) {
        return failed(written.error());
    }
    drop_cached(resolved);
    // The generation moves only when the note newly joins the encrypted set; saving an already
    // encrypted note again leaves it unchanged.
    if (!is_in_encrypted_set(resolved)) {
        add_encrypted(resolved);
        bump_generation();
    }
    return {};
}

core::VoidResult Vault::decrypt_note_file(const fs::path& path, std::string_view password) {
    auto checked = confine(path);
    const fs::path resolved = checked.value_or(resolve_path(path));
    auto read_failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to read file: {}", core::quoted_path(resolved))));
    };
    if (!checked) return read_failed(checked.error());
    auto bytes = core::read_file_bytes(resolved);
    if (!bytes) return read_failed(bytes.error());
    // Decryption comes before any write, so a wrong password or a damaged payload leaves the file
    // untouched.
    auto text = crypto::decrypt_text(*bytes, password);
    if (!text) return core::fail(text.error());
    if (auto written = write_raw(resolved, *text); !written) {
        return core::fail(std::move(written.error())
                              .context(fmt::format("Failed to write decrypted note: {}",
                                                   core::quoted_path(resolved))));
    }
    // Done after the write: if that fails, the note still counts as encrypted, as its file was not
    // replaced by a reported success.
    remove_encrypted(resolved);
    bump_generation();
    return {};
}

core::Result<std::pair<Frontmatter, std::string>> Vault::read_note_with_password(
    const fs::path& path, std::optional<std::string_view> password) const {
    auto parts = read_note_full_with_password(path, password);
    if (!parts) return core::fail(std::move(parts.error()));
    return std::pair{std::move(parts->frontmatter), std::move(parts->body)};
}

// Gives the note's plain text in one of four ways: a damaged payload fails as Invalid, a whole one
// without a password fails as Locked, a whole one with a password is decrypted, and anything else
// is returned as it stands if it is valid UTF-8. For a plain file the password is ignored.
core::Result<std::string> Vault::read_text_with_password(
    const fs::path& path, std::optional<std::string_view> password) const {
    auto checked = confine(path);
    const fs::path resolved = checked.value_or(resolve_path(path));
    auto read_failed = [&](core::Error cause) {
        return core::fail(std::move(cause).context(
            fmt::format("Failed to read file: {}", core::quoted_path(resolved))));
    };
    if (!checked) return read_failed(checked.error());
    auto bytes = core::read_file_bytes(resolved);
    if (!bytes) return read_failed(bytes.error());

    // A file that starts like a payload is never taken for plain text: cut
    // or damaged, it stays what it is.
    if (auto damage = crypto::payload_damage(*bytes)) {
        return core::fail(core::ErrorKind::Invalid, "加密笔记已损坏: " + *damage);
    }
    if (crypto::is_encrypted_payload(*bytes)) {
        // Locked is kept apart from Invalid so that a caller can tell a missing password from a
        // broken file.
        if (!password)
            return core::fail(core::ErrorKind::Locked, "此笔记已被端到端加密，请输入主密码解锁");
        auto plain = crypto::decrypt_text(*bytes, *password);
        if (!plain) return core::fail(plain.error());
        return std::move(*plain);
    }
    if (!core::is_valid_utf8(*bytes)) {
        return core::fail(
            core::Error(core::ErrorKind::Invalid, "stream did not contain valid UTF-8")
                .context("File content is not valid UTF-8"));
    }
    return std::move(*bytes);
}

core::Result<NoteParts> Vault::read_note_full_with_password(
    const fs::path& path, std::optional<std::string_view> password) const {
    auto text = read_text_with_password(path, password);
    if (!text) return core::fail(std::move(text.error()));
    ParsedNote parsed = Frontmatter::parse_with_header(*text);
    // A note without a header gets nullopt, which a caller can tell from an empty header.
    return NoteParts{std::move(parsed.frontmatter),
                     parsed.header ? std::optional<std::string>(parsed.head) : std::nullopt,
                     std::string(parsed.body)};
}

}  // namespace ombrix::vault
