// An answer body past the client's limit fails like any request: the error's name alone, and
// nothing the window listed or kept changes. The limit is cut to 4 KiB here; the 64 MiB default
// is checked with the other settings.
#include "FeedFaultWindow.h"

using namespace soramado;
using namespace soramado::testing;

namespace {

constexpr std::size_t kLimit = 4096;

class BodyLimitWindow : public FeedFaultWindow {
protected:
    void SetUp() override {
        showWindow([](FeedClientSettings& settings) { settings.maxBodyBytes = kLimit; });
    }
};

}  // namespace

TEST_F(BodyLimitWindow, NewArrivalsPastTheLimitFailAndTheNextSearchFetchesAgain) {
    server.setBody(CatalogueServer::kNewArrivalsPath,
                   R"({"corners":[)" + corner("Jazz " + std::string(kLimit, 'x'), "J1", "01") + "]}");
    search("Jazz");
    EXPECT_EQ(messages.messages, QStringList{"EIdResponseTooLarge"});
    expectNewArrivalsNotKept();

    server.setBody(CatalogueServer::kNewArrivalsPath, R"({"corners":[)" + corner("Jazz", "J1", "01") + "]}");
    search("Jazz");
    EXPECT_EQ(rows("ListBox2"), QStringList{"Jazz"});
    EXPECT_TRUE(state.CornersLoaded);
}

TEST_F(BodyLimitWindow, SeriesPastTheLimitKeepsTheEpisodesListed) {
    server.setBody(CatalogueServer::seriesTarget("J2", "02"), episodes(std::string(kLimit, 'x')));
    expectSecondSeriesFailsKeepingTheFirst("EIdResponseTooLarge");
}
