/*
 * Holds the one-pass feed reader to the results of the general reader, which builds a JSON tree
 * and then reads records from it. read_through_tree serves as the reference: what the fast reader
 * takes must give equal values, and what it declines is left to the general path, which also words
 * the errors. read_marketplace_manifest has to agree with the reference in both cases. Two tables
 * check chosen good and bad feeds, and a last test does the same with thousands of damaged copies
 * of one rich feed.
 */
#include "feed_reader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::marketplace::feed_reader_test {
namespace {

// The general reader: a JSON tree first, then the record readers.
core::Result<MarketplaceManifest> read_through_tree(std::string_view text) {
    // An error of either stage is passed on unchanged, so that its message can be compared word
    // for word.
    auto doc = core::parse_json_strict(text);
    if (!doc) return std::unexpected(doc.error());
    return marketplace_manifest_from_json(*doc);
}

// Puts raw text into the plugins array: "" gives an empty array, and two entries bring their own
// comma. Nothing is escaped or checked, so malformed entries can be passed as well.
std::string feed_with(const std::string& entries) {
    return R"({"version":"1.0.0","updated_at":"2026-12-01","plugins":[)" + entries + "]}";
}

// Five string fields and no optional ones. It must stand above kRichFeed, which copies it: both
// are built at start-up in the order they are defined.
const std::string kEntry =
    R"({"id":"a","name":"n","kind":"k","description":"d","command_or_script":"c.js"})";

// A feed that uses every field, escapes, unknown members and odd spacing.
const std::string kRichFeed = "\n\t {\r\n" + std::string(R"(
  "version": "2.1",
  "updated_at": null,
  "mirror": {"region": "eu", "tags": ["a", {"deep": [true, false, null]}], "on": true},
  "plugins": [
    {
      "id": "cards\u002Dpro",
      "name": "卡片 Cards \"Pro\" \\ \/ \b\f\n\r\t \u00e9 \ud83d\ude00 \u4e2d",
      "kind": "QuickJS 插件",
      "description": "一个插件 — with a tab\tinside an escape-free run of text that is long",
      "command_or_script": "cards_pro.js",
      "download_url": "https://plugins.example.org/cards_pro.js",
      "placements": ["canvas-bar", "view", "sidebar", "popup", "modal"],
      "permissions": ["canvaswrite", "vaultread", "vaultwrite", "networkproxy", "agentspawn"],
      "preferences": [
        {"name": "mode", "title": "模式", "description": "layout", "type": "dropdown",
         "required": true, "defaultValue": "grid", "options": ["grid", "row"], "hint": null},
        {"name": "key", "title": "Key", "description": "", "type": "password",
         "required": false, "defaultValue": null},
        {"name": "on", "title": "On", "description": "d", "type": "checkbox"}
      ],
      "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "homepage": "https://example.org", "stars": null
    },
    {"id": "agent", "name": "Agent", "kind": "ACP Agent", "description": "",
     "command_or_script": "agent --acp", "download_url": null, "sha256": null,
     "placements": [], "permissions": [], "preferences": []},
    )") + kEntry + R"(
  ]
}
)";

TEST(FeedReader, ReadsWhatTheTreeReadsToTheSameValues) {
    struct Case {
        std::string text;
        bool one_pass;  // false: left to the general reader, which reads it
    };
    // A hundred nested arrays in an unknown member are valid JSON that the general reader accepts
    // but the one-pass reader declines.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // The three rows marked false are valid too: deep nesting, an entry with an escaped member
    // name, and records written as arrays, where position stands for the field name.
    const Case cases[] = {
        {kRichFeed, true},
        {feed_with(""), true},
        {feed_with(kEntry), true},
        {feed_with(kEntry + "," + kEntry), true},  // a repeated id is the merge's business
        {R"({"plugins":[],"version":""})", true},
        {R"({"version":"1","plugins":[],"extra":"\u0000 and \"quoted\""})", true},
        {R"({"version":"1","plugins":[],"x":)" + deep + "}", false},
        {R"({"version":"1","plugins":[{"command_or_script":"c","description":"d","kind":"k","name":"n","id":"i","\u0069x":1.5}]})",
         false},
        {R"(["1",null,[["a","n","k","d","c",null,["sidebar"],["vaultread"],[],"ab"]]])", false},
    };
    for (const auto& c : cases) {
        auto reference = read_through_tree(c.text);
        // The reference must accept every row, or the comparisons below would have nothing to
        // compare with.
        ASSERT_TRUE(reference) << c.text << ": " << reference.error().message();
        auto fast = read_marketplace_manifest_fast(c.text);
        // Declining is checked as well as accepting, so a change in what the fast reader covers
        // shows up here even when the final values stay right.
        ASSERT_EQ(fast.has_value(), c.one_pass) << c.text;
        if (fast) {
            EXPECT_EQ(*fast, *reference) << c.text;
        }
        auto read = read_marketplace_manifest(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, *reference);
    }
    // Compares with literal values, because agreement between the two readers would not reveal a
    // mistake they share.
    auto rich = read_marketplace_manifest_fast(kRichFeed);
    ASSERT_TRUE(rich);
    ASSERT_EQ(rich->plugins.size(), 3u);
    EXPECT_EQ(rich->plugins[0].id, "cards-pro");
    // The escaped pair d83d, de00 is a single character: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600,
    // which takes the four bytes F0 9F 98 80 in UTF-8.
    EXPECT_EQ(rich->plugins[0].name,
              "卡片 Cards \"Pro\" \\ / \b\f\n\r\t \xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD");
    EXPECT_EQ(rich->plugins[0].preferences.size(), 3u);
    // A null in an optional field reads the same as a field left out.
    EXPECT_FALSE(rich->plugins[1].download_url);
}

// Each bad feed fails with exactly the general reader's message.
TEST(FeedReader, BadFeedsKeepTheGeneralReadersErrors) {
    struct Case {
        std::string text;
        const char* message_part;
    };
    // Left open on purpose: it lacks command_or_script and the closing brace, which each row adds
    // together with the member it is about.
    const std::string entry_head = R"({"id":"a","name":"n","kind":"k","description":"d",)";
    // The rows run from broken syntax through bad bytes and escapes to repeated keys and
    // well-formed JSON of the wrong shape. Among the bytes are an overlong form (C0 AF), an
    // encoded surrogate (ED A0 80) and a value past U+10FFFF (F4 90 80 80 would be 0x110000).
    // 1e999 is beyond a double. Repeated keys are refused even inside unknown members, and even
    // when one of the two is spelled with an escape. The last row parses, but an outer array
    // counts as a record by position, and this one has a single element.
    const Case cases[] = {
        {"", "Invalid JSON at line 1 column 1"},
        {R"({"version":"1","plugins":[)", "Invalid JSON"},
        {R"({"version":"1","plugins":[],})", "Invalid JSON"},
        {R"({"version":"1","plugins":[,]})", "Invalid JSON"},
        {R"({"version":"1","plugins":[]}})", "Invalid JSON"},
        {R"({"version":"1","plugins":[]} [])", "Invalid JSON"},
        {R"({"version":'1',"plugins":[]})", "Invalid JSON"},
        {R"({"version":"1","plugins":[],"x":tru})", "Invalid JSON"},
        {R"({"version":"1","plugins":[],"x":-})", "Invalid JSON"},
        {"{\"version\":\"1\x01\",\"plugins\":[]}", "Invalid JSON"},
        {"{\"version\":\"1\xC3\",\"plugins\":[]}", "Invalid JSON"},
        {"{\"version\":\"\xC0\xAF\",\"plugins\":[]}", "Invalid JSON"},
        {"{\"version\":\"\xED\xA0\x80\",\"plugins\":[]}", "Invalid JSON"},
        {"{\"version\":\"\xF4\x90\x80\x80\",\"plugins\":[]}", "Invalid JSON"},
        {"{\"version\":\"\xFF\",\"plugins\":[]}", "Invalid JSON"},
        {R"({"version":"\x41","plugins":[]})", "Invalid JSON"},
        {R"({"version":"\u12","plugins":[]})", "Invalid JSON"},
        {R"({"version":"\ud800","plugins":[]})", "Invalid JSON"},
        {R"({"version":"\ud800\u0041","plugins":[]})", "Invalid JSON"},
        {R"({"version":"\udc00","plugins":[]})", "Invalid JSON"},
        {R"({"version":"1","plugins":[],"x":1e999})", "Invalid JSON"},
        {R"({"version":"1","version":"1","plugins":[]})", "duplicate key \"version\""},
        {R"({"version":"1","plugins":[],"x":1,"x":2})", "duplicate key \"x\""},
        {R"({"version":"1","plugins":[],"x":{"y":[{"z":1,"z":1}]}})", "duplicate key \"z\""},
        {feed_with(entry_head + R"("command_or_script":"c","id":"b"})"), "duplicate key \"id\""},
        {feed_with(entry_head + R"("command_or_script":"c","\u0069d":"b"})"),
         "duplicate key \"id\""},
        {R"({"plugins":[]})", "missing field `version`"},
        {R"({"version":"1"})", "missing field `plugins`"},
        {R"({"version":1,"plugins":[]})", "invalid type for field `version`"},
        {R"({"version":"1","updated_at":3,"plugins":[]})", "invalid type for field `updated_at`"},
        {R"({"version":"1","plugins":{}})", "invalid type for field `plugins`"},
        {R"("just text")", "invalid type, expected an object"},
        {feed_with(R"("entry")"), "invalid type, expected an object"},
        {feed_with(R"({"id":"a","name":"n","description":"d","command_or_script":"c"})"),
         "missing field `kind`"},
        {feed_with(entry_head + R"("command_or_script":null})"),
         "invalid type for field `command_or_script`"},
        {feed_with(entry_head + R"("command_or_script":"c","download_url":7})"),
         "invalid type for field `download_url`"},
        {feed_with(entry_head + R"("command_or_script":"c","placements":null})"),
         "invalid type for field `placements`"},
        {feed_with(entry_head + R"("command_or_script":"c","placements":["dock"]})"),
         "unknown variant `dock` in field `placements`"},
        {feed_with(entry_head + R"("command_or_script":"c","permissions":[true]})"),
         "invalid type for field `permissions`"},
        {feed_with(entry_head + R"("command_or_script":"c","preferences":[[]]})"), "struct"},
        {feed_with(
             entry_head +
             R"("command_or_script":"c","preferences":[{"name":"x","title":"t","description":"d"}]})"),
         "missing field `type`"},
        {feed_with(
             entry_head +
             R"("command_or_script":"c","preferences":[{"name":"x","title":"t","description":"d","type":"slider"}]})"),
         "unknown variant `slider`"},
        {feed_with(
             entry_head +
             R"("command_or_script":"c","preferences":[{"name":"x","title":"t","description":"d","type":"text","required":"yes"}]})"),
         "expected a boolean"},
        {feed_with(
             entry_head +
             R"("command_or_script":"c","preferences":[{"name":"x","title":"t","description":"d","type":"text","options":[1]}]})"),
         "expected a string"},
        {feed_with(entry_head + R"("command_or_script":"c","sha256":[]})"),
         "invalid type for field `sha256`"},
        {std::string(200, '[') + std::string(200, ']'), "invalid length 1"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(read_marketplace_manifest_fast(c.text)) << c.text;
        auto reference = read_through_tree(c.text);
        ASSERT_FALSE(reference) << c.text;
        auto read = read_marketplace_manifest(c.text);
        ASSERT_FALSE(read) << c.text;
        // Compares the whole message, including any position in it. The check for message_part
        // then makes sure that the two do not merely agree on an unrelated error.
        EXPECT_EQ(read.error().message(), reference.error().message()) << c.text;
        EXPECT_NE(read.error().message().find(c.message_part), std::string::npos)
            << c.text << ": " << read.error().message();
    }
}

// Damaged copies of a feed: whatever the one-pass reader takes, the general
// reader takes too and reads to the same values.
TEST(FeedReader, NeverTakesWhatTheGeneralReaderRefuses) {
    // JSON punctuation, a few letters of the literals, a control character and loose pieces of
    // UTF-8: single bytes likely to change how the text parses.
    const std::string interesting = "\"\\,:{}[]0n tu\x01\xC3\xA9\xFF\xED";
    // The seed is fixed and the raw output is reduced with %, because the standard's distributions
    // may give different numbers in different libraries. Every run thus damages the feed in the
    // same way.
    std::mt19937 random(20261216);
    size_t taken = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = kRichFeed;
        int edits = 1 + static_cast<int>(random() % 3);
        // Edits can shorten the text; the check for empty keeps the % below from dividing by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random() % text.size();
            // Four kinds of damage: delete one to three bytes, insert one, repeat a piece of up to
            // 24 bytes elsewhere, or overwrite one. Repeated pieces can produce doubled members
            // and brackets.
            switch (random() % 4) {
                case 0:
                    text.erase(at, 1 + random() % 3);
                    break;
                case 1:
                    text.insert(at, 1, interesting[random() % interesting.size()]);
                    break;
                case 2: {
                    size_t from = random() % text.size();
                    text.insert(at, text.substr(from, 1 + random() % 24));
                    break;
                }
                default:
                    text[at] = interesting[random() % interesting.size()];
            }
        }
        auto reference = read_through_tree(text);
        auto fast = read_marketplace_manifest_fast(text);
        // Tested in one direction only. The fast reader may decline a text the reference accepts,
        // since the general reader then takes over, but accepting one that the reference refuses
        // would let a bad feed through.
        if (fast) {
            ++taken;
            ASSERT_TRUE(reference) << text;
            ASSERT_EQ(*fast, *reference) << text;
        }
        // Counts refusals by the reference, not by the fast reader, so it measures how much of the
        // damage made the feed truly invalid.
        if (!reference) ++refused;
    }
    // Both kinds must occur, or the damage says nothing.
    EXPECT_GT(taken, 100u);
    EXPECT_GT(refused, 1000u);
}

}  // namespace
}  // namespace ombrix::marketplace::feed_reader_test
