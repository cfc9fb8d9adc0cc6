#pragma once

#include "catalogue/KeywordMatcher.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace soramado {

// A line of the subscriptions file whose keyword cannot be used, and why.
struct BadSubscription {
    int line = 0;  // counted from 1
    QString keyword;
    KeywordError error;
};

// What the subscriptions file follows: the keywords that compile, in file order, and every line
// passed over.
struct FollowedKeywords {
    QStringList keywords;
    std::vector<BadSubscription> passedOver;
};

// The subscriptions file at `path` (see Subscriptions), each keyword compiled once so that a
// broken one is named before any request. Throws AppError when the file cannot be read.
FollowedKeywords followedKeywords(const QString& path);

// Nothing when `keyword` is a regular expression a search can use; else why not.
std::optional<KeywordError> keywordProblem(const QString& keyword);

}  // namespace soramado
