#pragma once

#include <QString>

#include <memory>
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
};

}  // namespace soramado
