/*
 * Reads kept feed text with simdjson's On-Demand API and turns each parser error it checks into an
 * AppError. Each FeedReader borrows the thread's spare parser in its constructor and may hand it
 * back in its destructor. rootArray finds the top array, and readOtherText takes the values that
 * readText cannot read in place.
 */
#include "catalogue/FeedReader.h"

#include "common/AppError.h"
#include "common/AsciiText.h"

namespace soramado {

using simdjson::ondemand::json_type;

namespace {

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? followed by nothing but white space.
bool isJsonNumber(std::string_view token) {
    // Example: "-0.5e+3 " passes. "01" fails because "1" after the leading 0 is not white space,
    // and "1." fails because a fraction needs a digit.
    std::size_t at = 0;
    auto digits = [&] {
        const std::size_t first = at;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9') ++at;
        return at > first;
    };
    if (at < token.size() && token[at] == '-') ++at;
    if (at < token.size() && token[at] == '0') ++at;
    else if (!digits()) return false;
    if (at < token.size() && token[at] == '.' && (++at, !digits())) return false;
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
        if (!digits()) return false;
    }
    return token.find_first_not_of(" \t\r\n", at) == std::string_view::npos;
}

// There is one slot per thread, and it is empty while a reader on that thread holds the parser. A
// second reader alive at the same time makes a fresh parser.
thread_local std::unique_ptr<simdjson::ondemand::parser> spareParser;

}  // namespace

FeedReader::FeedReader(const FeedText& feed)
    : feed_(feed), parser_(spareParser ? std::move(spareParser) : std::make_unique<simdjson::ondemand::parser>()) {
    // The feed keeps FeedText::kPadding spare bytes, which is what the parser reads ahead.
    static_assert(FeedText::kPadding >= simdjson::SIMDJSON_PADDING);
    const simdjson::padded_string_view input(feed.data(), feed.size(), feed.capacity());
    // If iterate fails, the constructor throws before iterating_ is set, so the message has no
    // byte offset. The destructor then does not run, and the parser is freed instead of becoming
    // the spare.
    check(parser_->iterate(input).get(document_));
    iterating_ = true;
}

FeedReader::~FeedReader() {
    // Any parser not kept here, because the slot is taken or the parser has grown too large, is
    // freed with parser_.
    if (!spareParser && parser_->capacity() <= kSpareParserCapacity) spareParser = std::move(parser_);
}

std::optional<simdjson::ondemand::array> FeedReader::rootArray(std::string_view name) {
    if (take(document_.type()) != json_type::object) return std::nullopt;
    auto root = take(document_.get_object());
    for (auto memberResult : root) {
        auto member = take(std::move(memberResult));
        if (!ascii::equalsIgnoringCase(take(member.unescaped_key()), name)) continue;
        auto& value = member.value();
        // The first matching member decides, so a value that is no array gives nothing and later
        // members are never tried.
        if (typeOf(value) != json_type::array) return std::nullopt;
        return take(value.get_array());
    }
    return std::nullopt;
}

std::optional<simdjson::ondemand::object> FeedReader::objectOf(simdjson::ondemand::value& value) {
    simdjson::ondemand::object object;
    const auto error = value.get_object().get(object);
    // Only a type mismatch means "not an object"; any other error throws as a syntax error.
    if (error == simdjson::INCORRECT_TYPE) return std::nullopt;
    check(error);
    return object;
}

json_type FeedReader::typeOf(simdjson::ondemand::value& value) { return take(value.type()); }

std::optional<std::string_view> FeedReader::readOtherText(simdjson::ondemand::value& value) {
    // What the inline path leaves: strings with escapes or white space after them, null,
    // containers, numbers and literals.
    switch (typeOf(value)) {
    case json_type::string: return take(value.get_string());
    case json_type::null:
        // is_null checks the whole atom, so a malformed null such as "nul" throws a syntax error
        // instead of reading as empty text.
        if (bool isNull = false; value.is_null().get(isNull) || !isNull) throwSyntaxError(simdjson::N_ATOM_ERROR);
        return std::string_view{};
    case json_type::object:
    case json_type::array: return std::nullopt;
    // A misspelt literal is a syntax error, not a cast.
    case json_type::number:
        // Checked by grammar: the parser refuses some valid numbers (beyond 64 bits, 1e400).
        if (!isJsonNumber(value.raw_json_token())) throwSyntaxError(simdjson::NUMBER_ERROR);
        // A well-formed number falls through to the InvalidCast below.
        break;
    case json_type::boolean:
        if (value.get_bool().error())
            throwSyntaxError(value.raw_json_token().starts_with('t') ? simdjson::T_ATOM_ERROR : simdjson::F_ATOM_ERROR);
        break;
    }
    throw AppError(ErrorKind::InvalidCast, QStringLiteral("無効なクラス型キャスト"));
}

void FeedReader::throwSyntaxError(simdjson::error_code error) {
    QString where;
    const char* location = nullptr;
    // The offset is added only when a document exists, reports a place, and that place lies within
    // the feed. A location 42 bytes past data() gives " at byte 42".
    if (iterating_ && !document_.current_location().get(location) && location >= feed_.data() &&
        location <= feed_.data() + feed_.size()) {
        where = QStringLiteral(" at byte %1").arg(location - feed_.data());
    }
    throw AppError(ErrorKind::JsonReaderException, QStringLiteral("The feed is not valid JSON%1: %2")
                                                       .arg(where, QString::fromUtf8(simdjson::error_message(error))));
}

}  // namespace soramado
