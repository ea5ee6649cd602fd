/*
 * Checks the conversion of BBCode to HTML by comparing whole output strings. Two entry points are
 * driven: bbCodeToHtml with its fixed set of tags, and bbCodeToHtml_v2 with a tag mask and two
 * optional callbacks, one that may veto a node and one that may rewrite a value. Both callbacks
 * are plain function pointers, so their state travels through a user pointer. The later tests nest
 * tags deeply, to pin how many levels are rendered and that the work fits into a default stack.
 */
#include <gmock/gmock.h>

#include <utility>

#include "common/text/string_helper.hpp"
#include "common/threads/thread_spawn.hpp"
#include "strings/concat.hpp"

namespace com::zentravox {
namespace {

// Every bit is set, including those that stand for no tag in the table below.
constexpr unsigned all_tags = ~0u;

std::string repeated(StringRef piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(Html, MarkupConverts) {
    // Tags left open are closed at the end of the text, as in "[sup]y". A closing tag also closes
    // what was opened inside it: in "[b][i]x[/b]y[/i]" the [/b] ends the italics too, so the late
    // [/i] finds nothing open and stays text.
    const std::pair<StringRef, StringRef> cases[] = {
        {"", ""},
        {"a<&\nb", "a<&<br/>b"},
        {"[B]x[/b][sup]y", "<b>x</b><sup>y</sup>"},
        {"[b][i]x[/b]y[/i]", "<b><i>x</i></b>y[/i]"},
        {"[b [i]\n", "[b <i><br/></i>"},
        {"[url]x[/url][url=a=B]y[/url][url][/url]", R"(<a href="x">x</a><a href="a=B">y</a><a href=""></a>)"},
        {"[url=a][url]x[/url][/url]", R"(<a href="a">[url]x</a>[/url])"},
        {"[img] x [/img]", R"(<img src="x">)"},
        {R"([img]x" onerror="y[/img])", R"(<img src="x&quot; onerror=&quot;y">)"},
        {"[color=#aB1]x", R"(<font color="#aB1">x</font>)"},
        {"[size=-2]x", R"(<span style=" font-size:-2pt;">x</span>)"},
        {"[size=x-large]x", R"(<span style=" font-size:x-large;">x</span>)"},
        {"[center]a[hr]b[left]", R"(<div align="center">a<hr/>b[left]</div>)"},
        {"[list]\n[*]a\n\n[*][b]b[*]c\n[/list]", "<ul><li>a<br/></li><li><b>b</b></li><li>c</li></ul>"},
        {"[list=1][*]a[list][*]b[*]c[/list][*]d", "<ol type=1><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ol>"},
        {"[table]\n[tr][th]a[/th][td]b[/table]", "<table><tr><th>a</th><td>b</td></tr></table>"},
    };
    for (const auto& [text, html] : cases) EXPECT_EQ(StringHelper::extendedBBCodeToHtml(text), html) << text;
}

TEST(Html, UnusableMarkupStaysText) {
    // Each text must come back unchanged, character for character. Near misses matter here:
    // "[size=+]" has a sign without digits, and "[color=#12345]" has five digits where "#aB1"
    // above is accepted.
    for (const StringRef text : {"[",
                                 "[b",
                                 "[]",
                                 "[/]",
                                 "[b ]",
                                 "[x]",
                                 "x[/b]",
                                 "[b=1]x[/b]",
                                 "[*]a",
                                 "[td]",
                                 "[/hr]",
                                 "[size]",
                                 "[size=123]",
                                 "[size=+]",
                                 "[color=#12345]",
                                 "[color=red1]",
                                 "[list=x]",
                                 "[url=a b]",
                                 "[url=a\"]",
                                 "[url=ms-x]",
                                 "[url=a\t]",
                                 "[url][b]a b[/b][/url]"}) {
        EXPECT_EQ(StringHelper::extendedBBCodeToHtml(text), text);
    }
}

TEST(Html, EachBitOfTheMaskAllowsItsTag) {
    // Tags that need a parent are written inside it. With bit 21 cleared, "[list][*]" still
    // converts the list, but the "[*]" remains, so a bracket is found.
    const std::pair<unsigned, StringRef> bits[] = {
        {0, "[b]"},
        {1, "[i]"},
        {2, "[u]"},
        {3, "[s]"},
        {4, "[sup]"},
        {5, "[sub]"},
        {6, "[color=red]"},
        {7, "[size=1]"},
        {12, "[left]"},
        {13, "[right]"},
        {14, "[center]"},
        {16, "[url]"},
        {17, "[img]"},
        {18, "[hr]"},
        {20, "[list]"},
        {21, "[list][*]"},
        {22, "[table]"},
        {23, "[table][tr]"},
        {24, "[table][tr][th]"},
        {25, "[table][tr][td]"},
    };
    for (const auto& [bit, text] : bits) {
        const auto converts = [&](unsigned mask) {
            return StringHelper::bbCodeToHtml_v2(text, mask, nullptr, nullptr, nullptr, nullptr).find('[') == text.npos;
        };
        // Proves that the text converts at all, so that the failure on the next line can only come
        // from the one cleared bit.
        EXPECT_TRUE(converts(all_tags)) << text;
        EXPECT_FALSE(converts(~(1u << bit))) << text;
        // The plain function takes bits 0 to 6, 16 and 17 only: "[color=red]" changes, "[size=1]"
        // with bit 7 does not.
        EXPECT_EQ(StringHelper::bbCodeToHtml(text) != text, bit <= 6 || bit == 16 || bit == 17) << text;
    }
}

TEST(Html, TheTagFilterSeesEveryNodeAndMayVetoIt) {
    std::vector<std::string> seen;
    // Attribute and content come as pointer and length, so the views are built from both ends and
    // rely on no terminator. A zero result refuses the node.
    const auto no_links = [](void* user, const char* tag, const char* attribute, int attribute_length,
                             const char* content, int content_length) -> int {
        static_cast<std::vector<std::string>*>(user)->push_back(
            concat(tag, ',', StringRef(attribute, attribute + attribute_length), ',',
                   StringRef(content, content + content_length)));
        return StringRef(tag) != "url";
    };
    // The refused link keeps its tags in their original spelling, while its content is still
    // converted. The filter gets the name in lower case, sees the parent before the child, and
    // sees plain text as a node with an empty name.
    EXPECT_EQ(StringHelper::bbCodeToHtml_v2("[URL=a][b]x[/url]", all_tags, no_links, &seen, nullptr, nullptr),
              "[URL=a]<b>x</b>[/url]");
    EXPECT_THAT(seen, testing::ElementsAre("url,a,[b]x", "b,,x", ",,x"));
}

TEST(Html, TheValueFilterRewritesValuesButCannotEndTheAttribute) {
    std::string answer;
    const auto rewrite = [](void* user, const char* tag, const char* value) -> const char* {
        if (StringRef(tag) == "img") return nullptr;
        // The result is stored in the caller's string because the returned pointer must outlive
        // this call; a local string would be gone by the time it is read.
        return (*static_cast<std::string*>(user) = concat(tag, '"', value)).c_str();
    };
    // The value 9 becomes size"9, whose quote is escaped so that it stays inside the style
    // attribute. The null returned for img gives an empty src.
    EXPECT_EQ(StringHelper::bbCodeToHtml_v2("[size=9][img]x", all_tags, nullptr, nullptr, rewrite, &answer),
              R"(<span style=" font-size:size&quot;9pt;"><img src=""></span>)");
}

TEST(Html, ABadLinkIsRefusedAtEveryDepth) {
    // The depths run past the 20 levels that the next test shows to be rendered, so the link is
    // tried on both sides of that limit.
    for (int depth = 0; depth < 25; ++depth) {
        EXPECT_THAT(StringHelper::bbCodeToHtml(repeated("[b]", depth) + "[url]a b[/url]"),
                    testing::HasSubstr("[url]a b[/url]"));
    }
}

TEST(Html, AHundredThousandNestedTagsNeedLittleStack) {
    constexpr int depth = 100'000;
    constexpr int rendered = 20;
    const auto convert = [] {
        const std::string nest = repeated("[b]", depth);
        // The first 20 tags become elements and the other 99,980 stay text. Comparing inside
        // EXPECT_TRUE keeps a failure from printing strings of 300,000 characters.
        EXPECT_TRUE(StringHelper::bbCodeToHtml(nest) ==
                    repeated("<b>", rendered) + repeated("[b]", depth - rendered) + repeated("</b>", rendered));
        // Here the tree is thrown away while it is being built, because it is no address.
        const std::string bad_link = "[url]" + nest + " [/url]";
        EXPECT_TRUE(StringHelper::bbCodeToHtml(bad_link) == bad_link);
    };
    // A thread of known stack size makes the result independent of how large the main thread's
    // stack is.
    ThreadSpawn(convert, default_stack_size).join();
}

} // namespace
} // namespace com::zentravox
