#include "catalogue/KeywordMatcher.h"

#include "common/AppError.h"

#include <algorithm>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace soramado {

namespace {

[[noreturn]] void throwMatchError(const QString& reason) {
    throw KeywordError(QStringLiteral("Error while matching the regular expression: %1").arg(reason),
                       QStringLiteral("its matching ran away (%1); make it simpler").arg(reason));
}

QString pcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    if (length < 0) return QStringLiteral("PCRE2 error %1").arg(code);
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

}  // namespace

void KeywordMatcher::Free::operator()(pcre2_code* p) const { pcre2_code_free(p); }
void KeywordMatcher::Free::operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
void KeywordMatcher::Free::operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
void KeywordMatcher::Free::operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }

KeywordMatcher::KeywordMatcher(QString keyword, MatchLimits limits)
    : keyword_(std::move(keyword)), limits_(std::move(limits)), start_(limits_.now()) {
    // A keyword without any of these characters means its own text and nothing else.
    static const QString kSyntax = QStringLiteral("\\^$.|?*+()[]{}");
    const bool plain = !keyword_.isEmpty() && keyword_.isValidUtf16() &&
                       std::none_of(keyword_.begin(), keyword_.end(), [](QChar c) { return kSyntax.contains(c); });
    if (plain) literal_.emplace(reinterpret_cast<const char16_t*>(keyword_.utf16()), keyword_.size());
}

KeywordMatcher::~KeywordMatcher() = default;

void KeywordMatcher::compile() {
    if (keyword_.isEmpty())
        throw KeywordError(QStringLiteral("RegEx に正規表現を指定する必要があります"),
                           QStringLiteral("an empty keyword would match every title"));

    std::unique_ptr<pcre2_compile_context, void (*)(pcre2_compile_context*)> context(
        pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
    if (!context) throw std::bad_alloc();
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(keyword_.utf16()), static_cast<PCRE2_SIZE>(keyword_.size()),
                              PCRE2_UTF, &errorCode, &errorOffset, context.get()));
    if (!code_) {
        throw KeywordError(QStringLiteral("オフセット %1 で正規表現にエラーがあります: %2")
                               .arg(QString::number(errorOffset), pcreMessage(errorCode)),
                           pcreMessage(errorCode), static_cast<qsizetype>(errorOffset));
    }
    // One match slot is enough: only whether a title matches is asked.
    matchData_.reset(pcre2_match_data_create(1, nullptr));
    matchContext_.reset(pcre2_match_context_create(nullptr));
    if (!matchData_ || !matchContext_) throw std::bad_alloc();
    pcre2_set_match_limit(matchContext_.get(), limits_.matchLimit);
    pcre2_set_depth_limit(matchContext_.get(), limits_.depthLimit);
    // Without JIT support the interpreter does the same work, only slower. A plain keyword is
    // never run through the engine, so it is not compiled to machine code.
    jit_ = !literal_ && pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
    if (jit_) {
        // Room for keywords that backtrack deeply; the default 32 KiB stack fails early.
        jitStack_.reset(pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr));
        if (!jitStack_) throw std::bad_alloc();
        pcre2_jit_stack_assign(matchContext_.get(), nullptr, jitStack_.get());
    }
}

const std::optional<std::u16string>& KeywordMatcher::literal() {
    if (!code_) compile();
    return literal_;
}

bool KeywordMatcher::matches(std::u16string_view title) {
    if (!code_) compile();
    if (title.empty()) return false;
    // Each title is bounded by the match limit, so looking between titles is enough.
    if (limits_.now() - start_ > limits_.timeBudget) throwMatchError(QStringLiteral("time limit exceeded"));
    const auto subject = reinterpret_cast<PCRE2_SPTR>(title.data());
    // Titles come from validated UTF-8, so the UTF check is skipped.
    const int rc = jit_ ? pcre2_jit_match(code_.get(), subject, title.size(), 0, PCRE2_NOTEMPTY, matchData_.get(),
                                          matchContext_.get())
                        : pcre2_match(code_.get(), subject, title.size(), 0, PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK,
                                      matchData_.get(), matchContext_.get());
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    throwMatchError(pcreMessage(rc));
}

}  // namespace soramado
