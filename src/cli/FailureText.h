#pragma once

#include "common/AppError.h"
#include "feed/FeedRequestError.h"

#include <QString>

#include <string>

namespace soramado {
struct AppSettings;
}

namespace soramado::cli {

// What the command line says when something fails: in English, what failed, where and, when
// there is something to do, what; a feed failure keeps the name the window shows in brackets
// ("[EIdSocketError]") so that it can be looked up.

// A request to `url` that failed.
QString feedFailureText(const FeedRequestError& error, const std::string& url, const AppSettings& settings);

// A final answer other than success: "the server answered 500 Internal Server Error for URL".
QString httpFailureText(long status, const std::string& reason, const std::string& url);

// A feed that arrived but cannot be read as one (not UTF-8, not the JSON expected).
QString feedReadFailureText(const AppError& error, const std::string& url);

// bad keyword "(": missing closing parenthesis at offset 1
QString keywordFailureText(const QString& keyword, const AppError& error);

}  // namespace soramado::cli
