/*
 * Checks how web addresses are found in plain text, how that search runs over an already parsed
 * span list, and which strings count as an address at all. Results are compared through their
 * one-line descriptions, so text, order and link targets are tested together. The span list tests
 * also cover two further rules: neighbouring text runs are searched as one, and the result does
 * not depend on the storage of its input.
 */
#include "ombrix/markdown/web_links.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ombrix/markdown/inline_span.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::web_links_test {
namespace {

using testing::describe;

// `text` is the input and `spans` the description expected for it; an empty `spans` means that no
// span comes out.
struct Case {
    const char* text;
    const char* spans;
};

TEST(WebLinksTest, SplitsLinksOutOfText) {
    const Case cases[] = {
        {"", ""},
        {"no links here", "Text«no links here»"},
        {"see [the docs](https://example.test/a) now",
         "Text«see » Link«the docs»(https://example.test/a) Text« now»"},
        {"[a [nested] label](http://x.test)", "Link«a [nested] label»(http://x.test)"},
        {"[wiki](https://en.wikipedia.org/wiki/Foo_(bar)) end",
         "Link«wiki»(https://en.wikipedia.org/wiki/Foo_(bar)) Text« end»"},
        {"[spaced]( https://x.test )", "Link«spaced»(https://x.test)"},
        {"[](https://x.test)", "Link«https://x.test»(https://x.test)"},
        {"go to https://x.test/path?q=1&r=2#frag.",
         "Text«go to » Link«https://x.test/path?q=1&r=2#frag»(https://x.test/path?q=1&r=2#frag) "
         "Text«.»"},
        {"(see https://x.test/Foo_(bar))",
         "Text«(see » Link«https://x.test/Foo_(bar)»(https://x.test/Foo_(bar)) Text«)»"},
        {"(see https://x.test/a)!",
         "Text«(see » Link«https://x.test/a»(https://x.test/a) Text«)!»"},
        {"a https://x.test, b http://y.test; c",
         "Text«a » Link«https://x.test»(https://x.test) Text«, b » "
         "Link«http://y.test»(http://y.test) Text«; c»"},
        {"<https://x.test>", "Text«<» Link«https://x.test»(https://x.test) Text«>»"},
        {"请看https://例子.test", "Text«请看https://例子.test»"},
        {"请看https://x.test了解", "Text«请看» Link«https://x.test»(https://x.test) Text«了解»"},
        {"请看 https://x.test/路径 了解",
         "Text«请看 » Link«https://x.test/»(https://x.test/) Text«路径 了解»"},
        {"文档：[说明](https://x.test/a)。", "Text«文档：» Link«说明»(https://x.test/a) Text«。»"},
        {"[click](javascript:alert(1))", "Text«[click](javascript:alert(1))»"},
        {"[file](file:///etc/passwd)", "Text«[file](file:///etc/passwd)»"},
        {"[data](data:text/html,hi) and [mail](mailto:a@b.test)",
         "Text«[data](data:text/html,hi) and [mail](mailto:a@b.test)»"},
        {"javascript:alert(1) file:///etc/passwd", "Text«javascript:alert(1) file:///etc/passwd»"},
        {"[x](https://has space.test)",
         "Text«[x](» Link«https://has»(https://has) Text« space.test)»"},
        {"[x](https://x.test", "Text«[x](» Link«https://x.test»(https://x.test)"},
        {"[x] (https://x.test)", "Text«[x] (» Link«https://x.test»(https://x.test) Text«)»"},
        {"http:// alone", "Text«http:// alone»"},
        {"nothttps://x.test", "Text«nothttps://x.test»"},
        {"HTTPS://x.test", "Text«HTTPS://x.test»"},
        {"[a\n](https://x.test)", "Text«[a\n](» Link«https://x.test»(https://x.test) Text«)»"},
        {"[[[](https://x.test)", "Text«[[» Link«https://x.test»(https://x.test)"},
    };
    for (const Case& c : cases) {
        // The input is printed on failure because all rows share this one assertion.
        EXPECT_EQ(describe(split_web_links(c.text)), c.spans) << c.text;
    }
}

// Text runs the inline reader cut apart are joined before links are
// looked for; the other spans stay as they were.
TEST(WebLinksTest, LinksAcrossTextRunsAndBetweenOtherSpans) {
    const std::vector<InlineSpan> spans = {
        InlineSpan::Text{"costs "},
        InlineSpan::Text{"$5 at [shop](https://"},
        InlineSpan::Text{"x.test/a)"},
        InlineSpan::Bold{"https://bold.test"},
        InlineSpan::Text{" and https://y.test"},
        InlineSpan::Code{"https://code.test"},
        InlineSpan::Text{"plain"},
    };
    // Joining stops at a span of another kind: the first three runs become one text, while the run
    // after the bold span is searched separately.
    EXPECT_EQ(describe(with_web_links(spans)),
              "Text«costs $5 at » Link«shop»(https://x.test/a) Bold«https://bold.test» Text« and » "
              "Link«https://y.test»(https://y.test) Code«https://code.test» Text«plain»");
}

// The linked list keeps the text of its spans: the runs the reader cut
// from one text, and the text itself, may go.
TEST(WebLinksTest, LinkedSpansOutliveTheTextTheyWereCutFrom) {
    // Held by pointer so that the string can be destroyed in the middle of the test while the span
    // lists are still in scope.
    auto text = std::make_unique<std::string>("costs $5 at [shop](https://x.test/a) and *b*");
    const InlineSpans runs = parse_inlines(*text);
    // Makes sure the reader really cut the text before the dollar sign; without two neighbouring
    // runs the join would not be exercised.
    ASSERT_EQ(describe(runs), "Text«costs » Text«$5 at [shop](https://x.test/a) and » Italic«b»");
    InlineSpans linked = with_web_links(runs);
    // From here `runs` must not be read, as its spans may view the freed string; only `linked` is
    // used below.
    text.reset();
    // Covers the joined text, the new link and the italic span that was passed through, each of
    // which must still have its text.
    EXPECT_EQ(describe(linked),
              "Text«costs $5 at » Link«shop»(https://x.test/a) Text« and » Italic«b»");
}

// The whole string has to be an address, unlike the search in text, which picks out a part. That
// is why a Chinese path is accepted here, although a bare address in text ends before it.
TEST(WebLinksTest, WebAddresses) {
    EXPECT_TRUE(is_web_address("https://x.test"));
    EXPECT_TRUE(is_web_address("http://x.test/路径"));
    // A scheme with nothing after it is not enough.
    EXPECT_FALSE(is_web_address("https://"));
    EXPECT_FALSE(is_web_address("javascript:alert(1)"));
    EXPECT_FALSE(is_web_address("file:///etc/passwd"));
    // White space is refused at the start, inside and at the end; nothing is trimmed first,
    // whereas a bracketed link's target may have spaces around it.
    EXPECT_FALSE(is_web_address(" https://x.test"));
    EXPECT_FALSE(is_web_address("https://x.test/a b"));
    EXPECT_FALSE(is_web_address("https://x.test/\n"));
    EXPECT_FALSE(is_web_address("ftp://x.test"));
}

}  // namespace
}  // namespace ombrix::markdown::web_links_test
