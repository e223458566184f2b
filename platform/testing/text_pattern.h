/*
 * Test support: regular expressions over the texts a test reads (log lines,
 * console answers, file names, panel rows). The tests include this header
 * rather than <regex>, whose templates cost each test unit that expands
 * them seconds of compile in the sanitizer build; they are expanded once,
 * in text_pattern.cpp.
 *
 * Patterns use the ECMAScript syntax, std::regex's default. A pattern is
 * compiled once, where it is made, so a loop over many lines does not
 * compile it again. A pattern that does not compile matches nothing, and
 * each use of it fails the running test with the pattern and the reason.
 */
#ifndef ZEV_TESTING_TEXT_PATTERN_H
#define ZEV_TESTING_TEXT_PATTERN_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zevtest {

/* The groups of one match: [0] the whole match, then each group in the
 * pattern's order; a group that took no part in the match is empty. */
using PatternGroups = std::vector<std::string>;

class TextPattern {
public:
    explicit TextPattern(const std::string &pattern);
    ~TextPattern();
    TextPattern(TextPattern &&other) noexcept;
    TextPattern &operator=(TextPattern &&other) noexcept;
    TextPattern(const TextPattern &) = delete;
    TextPattern &operator=(const TextPattern &) = delete;

    /* The pattern as written. */
    const std::string &Source() const { return m_source; }
    /* It compiled. */
    bool Valid() const;

    /* The whole text matches (std::regex_match); its groups into pGroups
     * when given (emptied on no match). */
    bool Matches(std::string_view text, PatternGroups *pGroups = nullptr) const;
    /* The pattern is found somewhere in the text (std::regex_search); the
     * groups of its first match into pGroups when given (emptied on none). */
    bool Finds(std::string_view text, PatternGroups *pGroups = nullptr) const;
    /* Every match of the text in order, each with its groups
     * (std::sregex_iterator). */
    std::vector<PatternGroups> FindAll(std::string_view text) const;

private:
    struct Compiled;
    template <typename Use>
    bool Run(std::string_view text, Use use) const;
    bool First(std::string_view text, bool bWhole, PatternGroups *pGroups) const;

    std::string m_source;
    std::unique_ptr<Compiled> m_pCompiled;
};

/* Shorthands for a pattern used once. */
bool MatchesPattern(std::string_view text, const std::string &pattern, PatternGroups *pGroups = nullptr);
bool FindsPattern(std::string_view text, const std::string &pattern, PatternGroups *pGroups = nullptr);

}  // namespace zevtest

#endif
