/* The tests' patterns over std::regex (see text_pattern.h). */
#include "text_pattern.h"

#include <regex>

#include <gtest/gtest.h>

namespace zevtest {

namespace {

using ViewMatch = std::match_results<std::string_view::const_iterator>;
using ViewIterator = std::regex_iterator<std::string_view::const_iterator>;

// A group that took no part keeps its place, so the indexes stay those of the pattern: (a)|(b) on
// "b" gives "b", "", "b". The strings are copies and outlive the viewed text.
PatternGroups Groups(const ViewMatch &m)
{
    PatternGroups out;
    out.reserve(m.size());
    for (const auto &group : m) {
        out.push_back(group.matched ? group.str() : std::string());
    }
    return out;
}

}  // namespace

// The header only declares this type, which keeps std::regex out of it; the destructor and the
// moves are defined below because unique_ptr needs the complete type there.
struct TextPattern::Compiled {
    std::regex re;
    std::string error;   /* why the pattern did not compile; empty when it did */
};

// A bad pattern does not throw out of the constructor: the reason is kept, and Run reports it at
// each use.
TextPattern::TextPattern(const std::string &pattern) : m_source(pattern), m_pCompiled(new Compiled)
{
    try {
        m_pCompiled->re.assign(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error &e) {
        m_pCompiled->error = e.what();
    }
}

TextPattern::~TextPattern() = default;
// The source object is left with a null m_pCompiled, which Valid and Run test before they read the
// error.
TextPattern::TextPattern(TextPattern &&other) noexcept = default;
TextPattern &TextPattern::operator=(TextPattern &&other) noexcept = default;

bool TextPattern::Valid() const
{
    return m_pCompiled && m_pCompiled->error.empty();
}

/* One use of the pattern: a pattern that did not compile, or a text the
 * library gives up on (too complex a match), fails the test and matches
 * nothing. */
template <typename Use>
bool TextPattern::Run(std::string_view text, Use use) const
{
    if (!Valid()) {
        ADD_FAILURE() << "pattern \"" << m_source
                      << "\" does not compile: " << (m_pCompiled ? m_pCompiled->error : "moved away");
        return false;
    }
    try {
        return use(m_pCompiled->re);
    } catch (const std::regex_error &e) {
        ADD_FAILURE() << "pattern \"" << m_source << "\" failed on a text of " << text.size() << " bytes: " << e.what();
        return false;
    }
}

bool TextPattern::First(std::string_view text, bool bWhole, PatternGroups *pGroups) const
{
    // Emptied before the match, so that no groups of an earlier call survive a miss, a bad pattern
    // or an exception.
    if (pGroups != nullptr) {
        pGroups->clear();
    }
    return Run(text, [&](const std::regex &re) {
        ViewMatch m;
        // For the pattern b+ and the text "abbc" the whole match fails, while the search finds
        // "bb".
        const bool bFound = bWhole ? std::regex_match(text.begin(), text.end(), m, re)
                                   : std::regex_search(text.begin(), text.end(), m, re);
        if (bFound && pGroups != nullptr) {
            *pGroups = Groups(m);
        }
        return bFound;
    });
}

bool TextPattern::Matches(std::string_view text, PatternGroups *pGroups) const
{
    return First(text, true, pGroups);
}

bool TextPattern::Finds(std::string_view text, PatternGroups *pGroups) const
{
    return First(text, false, pGroups);
}

std::vector<PatternGroups> TextPattern::FindAll(std::string_view text) const
{
    std::vector<PatternGroups> out;
    const bool bDone = Run(text, [&](const std::regex &re) {
        // The default-made iterator is the end mark. Matches do not overlap: aa on "aaaa" gives
        // two, not three.
        for (ViewIterator it(text.begin(), text.end(), re), end; it != end; ++it) {
            out.push_back(Groups(*it));
        }
        return true;
    });
    // The library may give up after some matches were collected; the result is then empty instead
    // of a part that looks complete.
    if (!bDone) {
        out.clear();
    }
    return out;
}

// Compiles the pattern at every call, so a loop over many lines is better served by one
// TextPattern.
bool MatchesPattern(std::string_view text, const std::string &pattern, PatternGroups *pGroups)
{
    return TextPattern(pattern).Matches(text, pGroups);
}

bool FindsPattern(std::string_view text, const std::string &pattern, PatternGroups *pGroups)
{
    return TextPattern(pattern).Finds(text, pGroups);
}

}  // namespace zevtest
