/*
 * Checks note encryption from the bottom up: first the primitives against published answers, then
 * the payload format, then whole files encrypted and decrypted through a vault. The format tests
 * rebuild keys, keystream and tag from the primitives, so a change that still round-trips but
 * breaks existing files is caught. Later tests pin down which error message and kind each bad
 * input gives, because callers tell a locked note, a wrong password and a damaged file apart by
 * them. The vault tests use a temporary folder and also check that the file on disk, the encrypted
 * set, the cache and the tree generation stay in step.
 */
#include "ombrix/vault/crypto.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <random>
#include <set>
#include <string>

#include <fmt/format.h>

#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::crypto_test {
namespace {

namespace crypto = ombrix::vault::crypto;
using testing::TempFolder;

// Shared by a wrong password and by altered data: both show up only as a tag that does not match,
// so the message cannot tell which it was.
constexpr const char* kTampered = "密码错误或数据已被篡改";

std::string hex(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

// Takes two digits at a time, so "0b0c" gives the bytes 0x0b and 0x0c. An odd last digit is
// dropped, and `std::stoi` throws on a pair that does not start with a hex digit.
std::string unhex(std::string_view text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// A fixed salt of 0x10, 0x11 and so on makes the derived keys repeatable, and a byte out of place
// shows up in a comparison.
crypto::Salt test_salt() {
    crypto::Salt salt{};
    for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(0x10 + i);
    return salt;
}

// The last four bytes are not zero, to show they never enter the keystream.
crypto::Iv test_iv() {
    // The first twelve bytes, 0xa0 to 0xab, are the part that enters the counter blocks.
    crypto::Iv iv{};
    for (size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<uint8_t>(0xa0 + i);
    iv[12] = 0xff;
    iv[13] = 0xff;
    iv[14] = 0xff;
    iv[15] = 0xfe;
    return iv;
}

// Fixed inputs with published results, so the later tests can use these functions as a yardstick
// for the payload code.
TEST(CryptoPrimitives, KnownAnswers) {
    // PBKDF2-HMAC-SHA256, password "password", salt "salt", one round.
    std::array<uint8_t, 32> out{};
    ASSERT_TRUE(core::pbkdf2_hmac_sha256("password", core::as_bytes("salt"), 1, out));
    EXPECT_EQ(hex(out), "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");

    // RFC 5869, test case 1.
    std::string ikm(22, '\x0b');
    std::string salt = unhex("000102030405060708090a0b0c");
    std::string info = unhex("f0f1f2f3f4f5f6f7f8f9");
    // 42 bytes are more than one 32-byte SHA-256 output, so the expansion has to chain a second
    // block and cut it to 10 bytes.
    std::array<uint8_t, 42> okm{};
    ASSERT_TRUE(
        core::hkdf_sha256(core::as_bytes(ikm), core::as_bytes(salt), core::as_bytes(info), okm));
    EXPECT_EQ(
        hex(okm),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");

    // RFC 4231, test case 2.
    auto mac = core::hmac_sha256(core::as_bytes("Jefe"), "what do ya want for nothing?");
    ASSERT_TRUE(mac);
    EXPECT_EQ(hex(*mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

    EXPECT_EQ(core::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Crypto, KeysComeFromPbkdf2ThenHkdfWithTheLabel) {
    // The label is an input to the key derivation: changing even its length gives other keys, and
    // notes already encrypted would no longer open.
    static_assert(crypto::kKeyLabel.size() == 25);
    auto salt = test_salt();
    auto keys = crypto::derive_keys("correct horse", salt);
    ASSERT_TRUE(keys);

    // The derivation is repeated by hand: 100000 PBKDF2 rounds give a 32-byte master key, and HKDF
    // stretches it to 64 bytes with the same salt used again. The first half must be the
    // encryption key and the second half the MAC key; swapping them would break every existing
    // payload.
    std::array<uint8_t, 32> master{};
    ASSERT_TRUE(core::pbkdf2_hmac_sha256("correct horse", salt, 100000, master));
    std::array<uint8_t, 64> okm{};
    ASSERT_TRUE(core::hkdf_sha256(master, salt, core::as_bytes(crypto::kKeyLabel), okm));
    EXPECT_EQ(hex(keys->enc_key), hex(std::span(okm).first(32)));
    EXPECT_EQ(hex(keys->mac_key), hex(std::span(okm).last(32)));

    // An empty password is refused before any key exists, with an error instead of a key that
    // anyone could derive.
    auto empty = crypto::derive_keys("", salt);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "加密密码不能为空");
}

// Fixes the format on disk: magic at 0, version at 4, salt at 5, IV at 21, ciphertext at 37, and a
// 32-byte tag at the end. Salt and IV are passed in so that each byte can be predicted.
TEST(Crypto, PayloadLayoutByteForByte) {
    // 40 bytes: two whole blocks and a cut third one.
    std::string plain = "Forty bytes of plain text for the check!";
    ASSERT_EQ(plain.size(), 40u);
    auto salt = test_salt();
    auto iv = test_iv();
    auto payload = crypto::encrypt_payload_with(plain, "pw", salt, iv);
    ASSERT_TRUE(payload);
    // The overhead is 4 + 1 + 16 + 16 + 32 = 69 bytes. The ciphertext is as long as the text,
    // since a keystream needs no padding.
    ASSERT_EQ(payload->size(), 69u + 40u);
    EXPECT_EQ(payload->substr(0, 4), "VTGE");
    EXPECT_EQ(static_cast<uint8_t>((*payload)[4]), 1);
    EXPECT_EQ(payload->substr(5, 16), std::string(salt.begin(), salt.end()));
    EXPECT_EQ(payload->substr(21, 16), std::string(iv.begin(), iv.end()));

    auto keys = crypto::derive_keys("pw", salt);
    ASSERT_TRUE(keys);
    // Keystream block i = AES(enc_key, IV[0..12] | i as 32-bit big endian).
    std::string counters;
    // Forty bytes need three 16-byte blocks. With i below 256 only the last counter byte changes,
    // so the three bytes before it stay zero.
    for (uint32_t i = 0; i < 3; ++i) {
        counters.append(reinterpret_cast<const char*>(iv.data()), 12);
        counters.push_back(0);
        counters.push_back(0);
        counters.push_back(0);
        counters.push_back(static_cast<char>(i));
    }
    std::string stream(counters.size(), '\0');
    ASSERT_TRUE(core::aes256_ecb_blocks(keys->enc_key, counters, stream.data()));
    std::string expected_cipher(plain.size(), '\0');
    // Only 40 of the 48 keystream bytes are used; the last 8 are thrown away.
    for (size_t i = 0; i < plain.size(); ++i)
        expected_cipher[i] = static_cast<char>(plain[i] ^ stream[i]);
    EXPECT_EQ(payload->substr(37, 40), expected_cipher);

    // The tag covers everything before it, 37 header bytes and 40 of ciphertext, so magic,
    // version, salt and IV are protected along with the text.
    auto tag = core::hmac_sha256(keys->mac_key, payload->substr(0, 77));
    ASSERT_TRUE(tag);
    EXPECT_EQ(payload->substr(77), std::string(tag->begin(), tag->end()));

    auto back = crypto::decrypt_text(*payload, "pw");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
}

// With no ciphertext only the 69 bytes of overhead remain, which makes this the shortest payload
// that may be accepted. A limit set one byte too high would lose empty notes.
TEST(Crypto, EmptyNoteIs69BytesAndRoundTrips) {
    auto payload = crypto::encrypt_payload("", "pw");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->size(), 69u);
    EXPECT_TRUE(crypto::is_encrypted_payload(*payload));
    auto back = crypto::decrypt_text(*payload, "pw");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "");
}

TEST(Crypto, FreshSaltAndIvEveryTime) {
    std::string text = "same text, 同じ文字, ünïcödé";
    auto a = crypto::encrypt_payload(text, "pw");
    auto b = crypto::encrypt_payload(text, "pw");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Bytes 5 to 36 are the salt followed by the IV. Reusing both with one password would repeat
    // the keystream, and the XOR of two ciphertexts would then be the XOR of their texts.
    EXPECT_NE(a->substr(5, 32), b->substr(5, 32));
    EXPECT_EQ(*crypto::decrypt_text(*a, "pw"), text);
    EXPECT_EQ(*crypto::decrypt_text(*b, "pw"), text);
}

// A changed salt leads to other keys, while a changed IV, ciphertext or tag no longer fits the
// MAC. All of them must end in the same message and kind as a wrong password.
TEST(Crypto, AnyChangedByteOrWrongPasswordIsRejectedAlike) {
    auto payload = crypto::encrypt_payload("hello", "pw");
    ASSERT_TRUE(payload);
    auto wrong = crypto::decrypt_payload(*payload, "pW");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), kTampered);
    EXPECT_EQ(wrong.error().kind(), core::ErrorKind::WrongPassword);
    // Salt, IV, ciphertext and tag: every byte after the version.
    for (size_t i = 5; i < payload->size(); ++i) {
        std::string changed = *payload;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        auto result = crypto::decrypt_payload(changed, "pw");
        ASSERT_FALSE(result) << "byte " << i;
        EXPECT_EQ(result.error().message(), kTampered) << "byte " << i;
        EXPECT_EQ(result.error().kind(), core::ErrorKind::WrongPassword) << "byte " << i;
    }
}

// Each input is wrong in a way that shows which check speaks first. Magic and version lie under
// the tag too, so their own messages prove that they are judged before the tag is.
TEST(Crypto, FormatErrorsInTheirOrder) {
    auto payload = crypto::encrypt_payload("hello", "pw");
    ASSERT_TRUE(payload);
    struct Case {
        std::string bytes;
        std::string password;
        std::string message;
    };
    std::string version2 = *payload;
    version2[4] = 2;
    std::string magic = *payload;
    magic[0] = 'X';
    // Wrong magic and, at 68 bytes, one byte too short: the length must be reported, so it is
    // checked before the magic.
    std::string short_magic = "XXXX" + std::string(64, 'a');
    std::vector<Case> cases = {
        {payload->substr(0, 68), "pw", "加密数据过短或格式不完整"},
        {short_magic, "pw", "加密数据过短或格式不完整"},
        {"", "pw", "加密数据过短或格式不完整"},
        {magic, "pw", "无效的文件魔数 (非 Veltrograde 加密格式)"},
        {version2, "pw", "不受支持的加密版本: 2"},
        {*payload, "", "加密密码不能为空"},
    };
    for (const auto& c : cases) {
        auto result = crypto::decrypt_payload(c.bytes, c.password);
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
        // Malformed, not a wrong password: the unlock dialog must not
        // invite another try.
        EXPECT_EQ(result.error().kind(), core::ErrorKind::Invalid) << c.message;
    }
    auto empty = crypto::encrypt_payload("x", "");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "加密密码不能为空");
}

// `decrypt_payload` hands back whatever bytes were encrypted; only `decrypt_text` insists on
// UTF-8. Index 2 in the message is the first bad byte, right after "ok".
TEST(Crypto, DecryptedBytesMustBeUtf8ForText) {
    auto payload = crypto::encrypt_payload(std::string("ok\xff\xfe", 4), "pw");
    ASSERT_TRUE(payload);
    EXPECT_TRUE(crypto::decrypt_payload(*payload, "pw"));
    auto text = crypto::decrypt_text(*payload, "pw");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(),
              "解密成功但不是合法的 UTF-8 文本: invalid utf-8 sequence of 1 bytes from index 2");
}

// Random, truncated and mangled inputs never crash and always give one of
// the documented messages.
TEST(Crypto, DecryptingGarbageGivesOnlyKnownMessages) {
    auto payload = crypto::encrypt_payload("a note that is long enough to span blocks", "pw");
    ASSERT_TRUE(payload);
    // Messages that are complete in themselves. The version and UTF-8 errors end in details that
    // vary, so `check` compares only how they begin.
    const std::set<std::string> known = {"加密数据过短或格式不完整",
                                         "无效的文件魔数 (非 Veltrograde 加密格式)", kTampered,
                                         "加密密码不能为空"};
    auto check = [&](const std::string& bytes, std::string_view password) {
        auto result = crypto::decrypt_text(bytes, password);
        // A success is allowed only for the untouched payload; anything else that decrypts means a
        // forged tag got through.
        if (result) {
            EXPECT_EQ(bytes, *payload);
            return;
        }
        const std::string& message = result.error().message();
        bool ok = known.contains(message) || message.starts_with("不受支持的加密版本: ") ||
                  message.starts_with("解密成功但不是合法的 UTF-8 文本: ");
        EXPECT_TRUE(ok) << message;
    };

    // The payload is 69 + 41 = 110 bytes. Cuts of up to 68 bytes fail on length; those of 69 to
    // 109 keep a good header and must fail on the tag.
    for (size_t n = 0; n < payload->size(); ++n) check(payload->substr(0, n), "pw");

    // The seed is fixed, so a failure comes back with the same inputs on the next run.
    std::mt19937 rng(12345);
    auto random_bytes = [&](size_t n) {
        std::string out(n, '\0');
        for (auto& c : out) c = static_cast<char>(rng());
        return out;
    };
    for (int i = 0; i < 2000; ++i) check(random_bytes(rng() % 200), "pw");
    // With the magic in front: the version check, and with version 1 the
    // key derivation and the tag check.
    for (int i = 0; i < 40; ++i) {
        std::string bytes = "VTGE" + random_bytes(rng() % 150);
        // Even rounds get version 1 and can reach the password and tag checks if the bytes are
        // long enough; odd rounds keep a random version. Every fifth round has an empty password,
        // so rounds 0, 10, 20 and 30 combine it with version 1.
        if (i % 2 == 0 && bytes.size() > 4) bytes[4] = 1;
        check(bytes, i % 5 == 0 ? "" : "pw");
    }
}

// Gives each test its own vault with one note that has a header and one that has none. The files
// are written before the vault is opened, so its first scan finds them. `vault` is declared after
// `folder` and is therefore destroyed first, while the folder object still exists.
class EncryptedNotes : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("Secret.md", "---\ntitle: S\n---\nhidden body\n");
        folder.write("Plain.md", "plain body\n");
        auto opened = Vault::open(folder.path());
        ASSERT_TRUE(opened);
        vault.emplace(std::move(*opened));
    }
    TempFolder folder;
    std::optional<Vault> vault;
};

// Follows one note through encrypting, refused attempts and decrypting, and checks after each step
// that disk, encrypted set, cache and generation agree.
TEST_F(EncryptedNotes, EncryptAndDecryptInPlace) {
    // Reading the note first gives the cache something to lose: encrypting must drop the plain
    // text held there.
    ASSERT_TRUE(vault->read_cached_note("Secret.md"));
    uint64_t generation = vault->tree_generation();
    std::string original = folder.read("Secret.md");

    ASSERT_TRUE(vault->encrypt_note_file("Secret.md", "pw"));
    std::string on_disk = folder.read("Secret.md");
    EXPECT_TRUE(crypto::is_encrypted_payload(on_disk));
    // Encrypting it again says it is encrypted, and changes nothing.
    for (const char* password : {"pw", "other"}) {
        auto again = vault->encrypt_note_file("Secret.md", password);
        ASSERT_FALSE(again);
        EXPECT_NE(again.error().message().find("already encrypted"), std::string::npos)
            << again.error().message();
        EXPECT_EQ(folder.read("Secret.md"), on_disk);
    }
    EXPECT_EQ(on_disk.size(), 69 + original.size());
    EXPECT_TRUE(vault->is_file_encrypted("Secret.md"));
    EXPECT_TRUE(vault->is_file_encrypted(vault->root() / "Secret.md"));
    // A successful change counts as exactly one generation. The two refused encryptions above add
    // nothing, and neither does the wrong password below, so the final decryption lands on + 2.
    EXPECT_EQ(vault->tree_generation(), generation + 1);
    EXPECT_FALSE(vault->cached(vault->root() / "Secret.md").has_value());
    EXPECT_FALSE(vault->read_raw("Secret.md"));

    auto wrong = vault->decrypt_note_file("Secret.md", "nope");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), kTampered);
    // A wrong password must leave the file and its mark as they were, or a typing mistake could
    // cost the note.
    EXPECT_EQ(folder.read("Secret.md"), on_disk);
    EXPECT_TRUE(vault->is_file_encrypted("Secret.md"));

    ASSERT_TRUE(vault->decrypt_note_file("Secret.md", "pw"));
    EXPECT_EQ(folder.read("Secret.md"), original);
    EXPECT_FALSE(vault->is_file_encrypted("Secret.md"));
    EXPECT_EQ(vault->tree_generation(), generation + 2);
    // Nothing has read the note since it was decrypted, so decrypting itself must have put the
    // plain text back into the cache.
    auto cached = vault->cached(vault->root() / "Secret.md");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->raw(), original);
}

TEST_F(EncryptedNotes, ReadWithPassword) {
    ASSERT_TRUE(vault->encrypt_note_file("Secret.md", "pw"));
    // No password at all is `Locked`, unlike a wrong one, so the caller can ask for a password
    // without reporting a failed try.
    auto locked = vault->read_note_with_password("Secret.md", std::nullopt);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().message(), "此笔记已被端到端加密，请输入主密码解锁");
    EXPECT_EQ(locked.error().kind(), core::ErrorKind::Locked);

    auto opened = vault->read_note_with_password("Secret.md", "pw");
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->second.find("hidden body"), std::string::npos);
    // Text opened with a password must not stay in the cache, where later reads could get it
    // without one.
    EXPECT_EQ(vault->cache_size(), 0u);

    auto wrong = vault->read_note_with_password("Secret.md", "x");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), kTampered);
    EXPECT_EQ(wrong.error().kind(), core::ErrorKind::WrongPassword);

    // For a note that is not encrypted the password plays no part, so a caller may pass one
    // without checking first.
    auto plain = vault->read_note_with_password("Plain.md", "ignored");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->second, "plain body\n");

    auto missing = vault->read_note_with_password("Missing.md", std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("Failed to read file: "));
    EXPECT_EQ(missing.error().kind(), core::ErrorKind::NotFound);
}

// Boards are encrypted like notes; their whole text comes back byte for
// byte, a header-like start included.
TEST_F(EncryptedNotes, WholeTextOfAnyEncryptedFile) {
    const std::string board = "{\n  \"nodes\": [],\n  \"edges\": []\n}";
    folder.write("Board.canvas", board);
    folder.write("Bad.canvas", "{\"a\": \"\xff\"}");
    // The boards were written after the vault was opened, so the tree has to be read again to show
    // them.
    vault->refresh_tree();
    ASSERT_TRUE(vault->encrypt_note_file("Board.canvas", "pw"));
    ASSERT_TRUE(vault->encrypt_note_file("Secret.md", "pw"));
    // An empty `text` means the read must fail with `error_kind`; a row therefore cannot expect an
    // empty file.
    struct Case {
        const char* file;
        std::optional<std::string_view> password;
        std::string text;            // expected text, when it reads
        core::ErrorKind error_kind;  // otherwise
    };
    const Case cases[] = {
        {"Board.canvas", "pw", board, {}},
        {"Secret.md", "pw", "---\ntitle: S\n---\nhidden body\n", {}},
        {"Plain.md", std::nullopt, "plain body\n", {}},
        {"Plain.md", "pw", "plain body\n", {}},
        {"Board.canvas", std::nullopt, "", core::ErrorKind::Locked},
        {"Board.canvas", "wrong", "", core::ErrorKind::WrongPassword},
        {"Bad.canvas", std::nullopt, "", core::ErrorKind::Invalid},
        {"Missing.canvas", std::nullopt, "", core::ErrorKind::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.password ? " with a password" : ""));
        auto read = vault->read_text_with_password(c.file, c.password);
        if (!c.text.empty()) {
            ASSERT_TRUE(read) << read.error().full_message();
            EXPECT_EQ(*read, c.text);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().kind(), c.error_kind) << read.error().full_message();
        }
    }
    // Not even the unencrypted note read above is cached: this way of reading leaves the cache
    // alone.
    EXPECT_EQ(vault->cache_size(), 0u);
}

// The encrypted set goes by how a file begins, while `is_encrypted_payload` asks for more. A plain
// note that happens to begin with the magic is in the set, yet it must still open as text without
// a password.
TEST_F(EncryptedNotes, ShortFileWithMagicIsInTheSetButReadAsText) {
    folder.write("Odd.md", "VTGE and a few words");
    vault->refresh_tree();
    EXPECT_TRUE(vault->is_file_encrypted("Odd.md"));
    EXPECT_FALSE(crypto::is_encrypted_payload(folder.read("Odd.md")));
    auto read = vault->read_note_with_password("Odd.md", std::nullopt);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->second, "VTGE and a few words");
}

// Separates damaged payloads from ordinary text with the same first four letters. In these rows
// the magic alone or followed by a version byte of 1 or 2 is damage, while a space or a line break
// after it means text.
TEST_F(EncryptedNotes, CutOrForeignPayloadsAreDamagedNotesNeverText) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // empty: read as the text it is
    };
    const Case cases[] = {
        {"magic and version only", std::string("VTGE\x01", 5),
         "加密笔记已损坏: 加密数据过短或格式不完整"},
        {"magic alone", "VTGE", "加密笔记已损坏: 加密数据过短或格式不完整"},
        {"cut inside the salt", std::string("VTGE\x01", 5) + std::string(20, '\x7a'),
         "加密笔记已损坏: 加密数据过短或格式不完整"},
        {"another version", std::string("VTGE\x02", 5) + std::string(80, '\0'),
         "加密笔记已损坏: 不受支持的加密版本: 2"},
        {"text that starts with the letters", "VTGE notes\n", ""},
        {"the letters on a line of their own", "VTGE\nbody\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("Cut.md", c.bytes);
        // Each row overwrites the same file behind the vault's back, so the vault must look at it
        // again before it is asked.
        vault->refresh_tree();
        EXPECT_TRUE(vault->is_file_encrypted("Cut.md"));
        // Both ways of asking must agree: damage is reported as such even without a password,
        // instead of asking for one that could not help.
        for (std::optional<std::string_view> password :
             {std::optional<std::string_view>(), std::optional<std::string_view>("pw")}) {
            auto read = vault->read_note_with_password("Cut.md", password);
            if (std::string_view(c.error).empty()) {
                ASSERT_TRUE(read);
                EXPECT_EQ(read->second, c.bytes);
                continue;
            }
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().message(), c.error);
            EXPECT_EQ(read.error().kind(), core::ErrorKind::Invalid);
        }
        // Neither decrypting nor a failed read rewrites it.
        EXPECT_FALSE(vault->decrypt_note_file("Cut.md", "pw"));
        // The damaged bytes may be all that is left of the note, so they must stay exactly as they
        // were.
        EXPECT_EQ(folder.read("Cut.md"), c.bytes);
    }
}

// Encrypting replaces the only copy of a note, so a write that fails halfway must leave the old
// text on disk and the note unmarked.
TEST_F(EncryptedNotes, FailedWriteLeavesTheNoteWhole) {
    std::string original = folder.read("Secret.md");
    // Let writes fail: a file-size limit below the payload's size.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    // The note has 29 bytes and its payload 98, so a limit of 39 stops the write partway. Only the
    // soft limit is lowered, which lets the process raise it again. `SIGXFSZ` is ignored because
    // its default action would end the test program instead of letting the write return an error.
    tight.rlim_cur = original.size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    auto result = vault->encrypt_note_file("Secret.md", "pw");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handler belong to the whole process, so they are put back before the
    // assertions, which may leave the test early.
    std::signal(SIGXFSZ, previous);

    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().starts_with("Failed to write encrypted note: "));
    EXPECT_EQ(folder.read("Secret.md"), original);
    EXPECT_FALSE(vault->is_file_encrypted("Secret.md"));
}

}  // namespace
}  // namespace ombrix::vault::crypto_test
