/*
 * Tests of the tests' pattern facade: a whole-text match against a search,
 * the groups of a match (an unmatched one empty), every match of a text in
 * order, ECMAScript's reading of a pattern, and a pattern that does not
 * compile failing the test that uses it instead of matching nothing quietly.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <utility>
#include <vector>

#include "text_pattern.h"

namespace {

using zevtest::PatternGroups;
using zevtest::TextPattern;

constexpr bool kWhole = true;    /* std::regex_match */
constexpr bool kSearch = false;  /* std::regex_search */

struct FirstCase {
    const char *pszName;
    const char *pszPattern;
    const char *pszText;
    bool bWhole;
    bool bFound;
    PatternGroups groups;   /* expected; empty when nothing is found */
};

const FirstCase kFirstCases[] = {
    {"whole text", "[0-9]{3}", "123", kWhole, true, {"123"}},
    {"match needs the whole text", "[0-9]{3}", "a123b", kWhole, false, {}},
    {"search finds it inside", "[0-9]{3}", "a123b", kSearch, true, {"123"}},
    {"search finds the first of several", "([0-9]+)", "ab 12 cd 345", kSearch, true, {"12", "12"}},
    {"search finds nothing", "[0-9]", "abc", kSearch, false, {}},
    {"groups in order", "(\\w+)-(\\w+)", "left-right", kWhole, true, {"left-right", "left", "right"}},
    {"unmatched alternative is empty", "(a)|(b)", "b", kWhole, true, {"b", "", "b"}},
    {"unmatched optional group is empty", "x(y)?z", "xz", kWhole, true, {"xz", ""}},
    {"ECMAScript classes", "\\d{2}:\\d{2} \\S+\\s\\w", "12:34 ab_ c", kWhole, true, {"12:34 ab_ c"}},
    {"^ anchors at the text's start only", "^b", "a\nb", kSearch, false, {}},
    {"$ anchors at the text's end only", "a$", "a\nb", kSearch, false, {}},
    {"a line feed is an ordinary character", "(^|\n)b\n", "a\nb\n", kSearch, true, {"\nb\n", "\n"}},
    {"empty pattern matches an empty text", "", "", kWhole, true, {""}},
};

TEST(TextPatternTest, FirstMatchAndItsGroups)
{
    for (const FirstCase &c : kFirstCases) {
        SCOPED_TRACE(c.pszName);
        const TextPattern pattern(c.pszPattern);
        EXPECT_TRUE(pattern.Valid());
        /* groups left from an earlier use must not survive a miss */
        PatternGroups groups = {"stale"};
        const bool bFound = c.bWhole ? pattern.Matches(c.pszText, &groups) : pattern.Finds(c.pszText, &groups);
        EXPECT_EQ(bFound, c.bFound);
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(c.bWhole ? pattern.Matches(c.pszText) : pattern.Finds(c.pszText), c.bFound) << "without groups";

        PatternGroups once;
        const bool bOnce = c.bWhole ? zevtest::MatchesPattern(c.pszText, c.pszPattern, &once)
                                    : zevtest::FindsPattern(c.pszText, c.pszPattern, &once);
        EXPECT_EQ(bOnce, c.bFound) << "shorthand";
        EXPECT_EQ(once, c.groups) << "shorthand";
    }
}

TEST(TextPatternTest, AllMatchesInOrder)
{
    const struct {
        const char *pszName;
        const char *pszPattern;
        const char *pszText;
        std::vector<PatternGroups> matches;
    } kCases[] = {
        {"each with its groups", "(\\w)=(\\d)?", "a=1 b= c=3",
         {{"a=1", "a", "1"}, {"b=", "b", ""}, {"c=3", "c", "3"}}},
        {"over lines", "id ([0-9]+)\n", "id 7\nx\nid 12\n", {{"id 7\n", "7"}, {"id 12\n", "12"}}},
        {"none", "z+", "abc", {}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(TextPattern(c.pszPattern).FindAll(c.pszText), c.matches);
    }
}

TEST(TextPatternTest, MovedPatternKeepsMatching)
{
    std::vector<TextPattern> patterns;
    patterns.emplace_back("a+");
    patterns.emplace_back("b+");   /* may move the first */
    TextPattern moved = std::move(patterns[0]);
    EXPECT_TRUE(moved.Matches("aaa"));
    EXPECT_EQ(moved.Source(), "a+");
    EXPECT_TRUE(patterns[1].Matches("bb"));
    EXPECT_FALSE(patterns[1].Matches("ab"));
}

TEST(TextPatternTest, InvalidPatternFailsTheTestAndMatchesNothing)
{
    for (const char *pszPattern : {"(unclosed", "[z-a]", "a{2,1}", "*a"}) {
        SCOPED_TRACE(pszPattern);
        const TextPattern pattern(pszPattern);
        EXPECT_FALSE(pattern.Valid());
        PatternGroups groups = {"stale"};
        bool bFound = true;
        EXPECT_NONFATAL_FAILURE(bFound = pattern.Matches("anything", &groups), pszPattern);
        EXPECT_FALSE(bFound);
        EXPECT_TRUE(groups.empty());
        bFound = true;
        EXPECT_NONFATAL_FAILURE(bFound = pattern.Finds("anything"), pszPattern);
        EXPECT_FALSE(bFound);
        std::vector<PatternGroups> all = {{"stale"}};
        EXPECT_NONFATAL_FAILURE(all = pattern.FindAll("anything"), pszPattern);
        EXPECT_TRUE(all.empty());
        bFound = true;
        EXPECT_NONFATAL_FAILURE(bFound = zevtest::FindsPattern("anything", pszPattern), pszPattern);
        EXPECT_FALSE(bFound);
    }
}

}  // namespace
