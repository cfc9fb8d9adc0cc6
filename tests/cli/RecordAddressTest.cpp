// record and an episode whose stream address has a scheme other than http or https: refused
// with the reason, nothing started and nothing written.
#include "CliFixture.h"
#include "OtherSchemeAddresses.h"

#include <QDir>
#include <QDirIterator>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

class RecordAddressTest : public CliFixture {};

TEST_F(RecordAddressTest, AnAddressOfAnotherSchemeIsRefusedWithItsReason) {
    const std::string id = "[radio]vod;Late Jazz 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00";
    for (const auto& address : kOtherSchemeAddresses) {
        SCOPED_TRACE(address.name);
        catalogue->setSeries({{"Late Jazz", "SITE9", "01", {{"Late Jazz 1", "2026-12-12 放送", id, address.url}}}});

        const CliResult result = cli({"record", id});

        EXPECT_EQ(result.code, 4);
        EXPECT_EQ(result.err,
                  "soramado-cli: Recording \"Late Jazz / Late Jazz 1\" failed: the stream address is not an http or "
                  "https URL\n");
        QDirIterator written(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        EXPECT_FALSE(written.hasNext()) << written.next().toStdString();
    }
}

}  // namespace
}  // namespace soramado::test
