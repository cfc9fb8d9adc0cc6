// The catalogue through one client: the new-arrivals feed kept, failures thrown as they came,
// and the two rules for an answer's status.
#include "CatalogueServer.h"
#include "feed/FeedRequestError.h"
#include "feed/SilentTrafficLog.h"
#include "session/CatalogueSession.h"

#include <gtest/gtest.h>

#include <string>

namespace soramado::test {
namespace {

constexpr const char* kNewArrivals = R"({"corners":[]})";

class CatalogueSessionTest : public ::testing::Test {
protected:
    CatalogueSession session(CatalogueSession::StatusRule rule) {
        FeedClientSettings settings;
        settings.extraCaFile = server.caFile();
        return CatalogueSession(server.baseUrl(), log, settings, rule);
    }

    CatalogueServer server;
    SilentTrafficLog log;
};

TEST_F(CatalogueSessionTest, NewArrivalsAreFetchedOnceAndACopySharesTheKeptBytes) {
    server.setBody(CatalogueServer::kNewArrivalsPath, kNewArrivals);
    CatalogueSession catalogue = session(CatalogueSession::StatusRule::SuccessOnly);
    EXPECT_FALSE(catalogue.hasNewArrivals());
    const FeedText view = catalogue.newArrivals();
    EXPECT_EQ(catalogue.newArrivals().view(), kNewArrivals);
    EXPECT_EQ(view.data(), catalogue.newArrivals().data()) << "a copy is a second view, not a second feed";
    EXPECT_EQ(catalogue.requestCount(), 1);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CatalogueSessionTest, AFailureKeepsNothingAndTheNextCallAsksAgain) {
    CatalogueSession catalogue = session(CatalogueSession::StatusRule::SuccessOnly);
    try {
        catalogue.newArrivals();
        ADD_FAILURE() << "a 404 for the new arrivals is no feed";
    } catch (const FeedStatusError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.reason(), "Not Found");
    }
    EXPECT_FALSE(catalogue.hasNewArrivals());

    server.setBody(CatalogueServer::kNewArrivalsPath, kNewArrivals);
    EXPECT_EQ(catalogue.newArrivals().view(), kNewArrivals);
    EXPECT_EQ(catalogue.requestCount(), 2);
}

TEST_F(CatalogueSessionTest, WhichStatusesAreReadAsTheFeed) {
    const std::string series = CatalogueServer::seriesTarget("S1", "01");
    server.setScript(series, [](loopback::Connection& connection) {
        connection.write(loopback::httpAnswer(500, R"({"error":"busy"})"));
    });
    struct Case {
        const char* name;
        CatalogueSession::StatusRule rule;
        std::string siteId;
        bool read;
    };
    const Case cases[] = {
        // The window reads whatever body came, as its feed.
        {"AnyStatus500", CatalogueSession::StatusRule::AnyStatus, "S1", true},
        {"SuccessOnly500", CatalogueSession::StatusRule::SuccessOnly, "S1", false},
        // A series the API does not list is answered 404: read as it came, not a failure.
        {"SuccessOnlySeries404", CatalogueSession::StatusRule::SuccessOnly, "NONE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueSession catalogue = session(c.rule);
        bool read = false;
        try {
            catalogue.series(QString::fromStdString(c.siteId), QStringLiteral("01"));
            read = true;
        } catch (const FeedStatusError& error) {
            EXPECT_EQ(error.status(), 500);
        }
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(CatalogueSessionTest, ARefusedConnectionIsThrownAsTheRequestsFailure) {
    CatalogueSession catalogue("https://127.0.0.1:1", log, FeedClientSettings{},
                               CatalogueSession::StatusRule::AnyStatus);
    EXPECT_THROW(catalogue.newArrivals(), FeedRequestError);
    EXPECT_EQ(catalogue.newArrivalsUrl(), "https://127.0.0.1:1/radio-api/app/v1/web/ondemand/corners/new_arrivals");
}

}  // namespace
}  // namespace soramado::test
