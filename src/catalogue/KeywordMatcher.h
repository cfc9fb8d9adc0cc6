#pragma once

#include "common/AppError.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;
struct pcre2_real_match_context_16;
struct pcre2_real_jit_stack_16;

namespace soramado {

// Bounds on the matching work of one search, so that no keyword can hold the window for long.
// Running over either ends the search with "Error while matching the regular expression: ...".
struct MatchLimits {
    // Backtracking steps for one title; PCRE2's own default is ten times more, which lets a
    // keyword like (\w+\s?)+$ spend a second on one ordinary title. The JIT honours it too.
    std::uint32_t matchLimit = 1'000'000;
    // Nested backtracking for one title in the interpreter (the JIT's stack bounds its own).
    std::uint32_t depthLimit = 10'000;
    // All the titles of one search together, counted from the matcher's making.
    std::chrono::milliseconds timeBudget{5000};
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// A keyword that cannot be used: its message is the window's; reason() says the same in
// English for the command line ("missing closing parenthesis"), with the offset in the keyword
// where the pattern breaks when there is one.
class KeywordError : public AppError {
public:
    KeywordError(const QString& message, QString reason, std::optional<qsizetype> offset = std::nullopt)
        : AppError(ErrorKind::RegularExpressionError, message, std::move(reason)), offset_(offset) {}

    std::optional<qsizetype> offset() const noexcept { return offset_; }

private:
    std::optional<qsizetype> offset_;
};

// The search keyword as a regular expression over UTF-16 titles: case-sensitive, unanchored,
// any Unicode newline ends a line, ASCII-only \d \s \w, and only a non-empty match counts.
// The pattern is compiled at the first title tested, so an unusable keyword fails there
// (KeywordError, "ERegularExpressionError") and never when no title is tested.
class KeywordMatcher {
public:
    explicit KeywordMatcher(QString keyword, MatchLimits limits = {});
    ~KeywordMatcher();
    KeywordMatcher(const KeywordMatcher&) = delete;
    KeywordMatcher& operator=(const KeywordMatcher&) = delete;

    // `title` must be valid UTF-16. Throws ERegularExpressionError when a limit is reached.
    bool matches(std::u16string_view title);

    // For a keyword that holds no regular-expression syntax at all, its text: such a keyword
    // matches a valid title exactly where this text stands in it, so titles can be searched
    // for it without the engine. Nothing for any other keyword. Compiles first, so errors
    // still come at the first title.
    const std::optional<std::u16string>& literal();

private:
    void compile();

    struct Free {
        void operator()(pcre2_real_code_16* p) const;
        void operator()(pcre2_real_match_data_16* p) const;
        void operator()(pcre2_real_match_context_16* p) const;
        void operator()(pcre2_real_jit_stack_16* p) const;
    };

    QString keyword_;
    MatchLimits limits_;
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<pcre2_real_code_16, Free> code_;
    std::unique_ptr<pcre2_real_match_data_16, Free> matchData_;
    std::unique_ptr<pcre2_real_match_context_16, Free> matchContext_;
    std::unique_ptr<pcre2_real_jit_stack_16, Free> jitStack_;
    bool jit_ = false;
    std::optional<std::u16string> literal_;
};

}  // namespace soramado
