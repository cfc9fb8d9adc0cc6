#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;
struct pcre2_real_match_context_16;
struct pcre2_real_jit_stack_16;

namespace soramado {

// The search keyword as a regular expression over UTF-16 titles: case-sensitive, unanchored,
// any Unicode newline ends a line, ASCII-only \d \s \w, and only a non-empty match counts.
// The pattern is compiled at the first title tested, so an unusable keyword fails there
// (AppError "ERegularExpressionError") and never when no title is tested.
class KeywordMatcher {
public:
    explicit KeywordMatcher(QString keyword);
    ~KeywordMatcher();
    KeywordMatcher(const KeywordMatcher&) = delete;
    KeywordMatcher& operator=(const KeywordMatcher&) = delete;

    // `title` must be valid UTF-16.
    bool matches(std::u16string_view title);

    // For a keyword that holds no regular-expression syntax at all, its UTF-8 bytes: such a
    // keyword matches a valid title exactly where these bytes stand in the title's UTF-8, so
    // most titles can be tested without converting them. Nothing for any other keyword.
    // Compiles first, so errors still come at the first title.
    const std::optional<std::string>& literalUtf8();

private:
    void compile();

    struct Free {
        void operator()(pcre2_real_code_16* p) const;
        void operator()(pcre2_real_match_data_16* p) const;
        void operator()(pcre2_real_match_context_16* p) const;
        void operator()(pcre2_real_jit_stack_16* p) const;
    };

    QString keyword_;
    std::unique_ptr<pcre2_real_code_16, Free> code_;
    std::unique_ptr<pcre2_real_match_data_16, Free> matchData_;
    std::unique_ptr<pcre2_real_match_context_16, Free> matchContext_;
    std::unique_ptr<pcre2_real_jit_stack_16, Free> jitStack_;
    bool jit_ = false;
    std::optional<std::string> literal_;
};

}  // namespace soramado
