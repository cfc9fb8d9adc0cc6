#pragma once

#include "QtPrinters.h"
#include "catalogue/WalkResult.h"
#include "common/AppError.h"
#include "common/FeedText.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace soramado::test {

struct Failure {
    std::string kind;
    QString message;
    bool operator==(const Failure&) const = default;
};

inline void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.kind << ": " << failure.message.toStdString();
}

// The AppError that `work` throws, if any.
template <typename Work>
std::optional<Failure> failureOf(Work&& work) {
    try {
        work();
    } catch (const AppError& error) {
        return Failure{error.kindName(), error.message()};
    }
    return std::nullopt;
}

// The error a walk ended with, if any.
inline std::optional<Failure> errorOf(const std::optional<AppError>& error) {
    if (!error) return std::nullopt;
    return Failure{error->kindName(), error->message()};
}

// The rows of a walk that must end without an error.
template <typename Row>
std::vector<Row> rowsOf(WalkResult<Row> result) {
    EXPECT_EQ(errorOf(result.error), std::nullopt);
    return std::move(result.rows);
}

// Eight members in the feed's own order: id, title, four unread ones, site id, corner site id.
inline std::string corner(const std::string& title, const std::string& siteId = "S",
                          const std::string& cornerSiteId = "C") {
    return R"({"id":1,"title":")" + title +
           R"(","radio_broadcast":"R1","corner_name":"x","thumbnail_url":"u","onair_date":"d",)"
           R"("series_site_id":")" +
           siteId + R"(","corner_site_id":")" + cornerSiteId + R"("})";
}

inline std::string cornersFeed(const std::string& elements) { return R"({"count":1,"corners":[)" + elements + "]}"; }

}  // namespace soramado::test
