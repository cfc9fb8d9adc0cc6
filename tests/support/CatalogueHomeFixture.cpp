/*
 * Builds the suite-wide test stream and loopback catalogue once, and a temporary home for each
 * case. SetUpTestSuite makes the HLS files first and hands their folder to the catalogue.
 * TearDownTestSuite takes them down in the reverse order. SetUp clears the shared catalogue's
 * series, delays and faults, so settings from one case never reach the next. homeEnvironment
 * points a child process at the case's home and at the catalogue's API address and CA.
 */
#include "CatalogueHomeFixture.h"

#include <QFile>

namespace soramado::test {

std::unique_ptr<HlsFixture> CatalogueHomeFixture::stream;
std::unique_ptr<LoopbackCatalogue> CatalogueHomeFixture::catalogue;

void CatalogueHomeFixture::SetUpTestSuite() {
    // A 6-second tone in 2-second segments, which the catalogue serves from the stream's
    // directory.
    stream = std::make_unique<HlsFixture>(6, 2);
    catalogue = std::make_unique<LoopbackCatalogue>(QFile::encodeName(stream->directory()).toStdString());
}

void CatalogueHomeFixture::TearDownTestSuite() {
    // The catalogue goes first because its stream server serves the HLS fixture's directory.
    catalogue.reset();
    stream.reset();
}

void CatalogueHomeFixture::SetUp() {
    home_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    catalogue->setSeries({});
    catalogue->setSegmentDelay(std::chrono::milliseconds(0));
    catalogue->setApiTrickle(std::chrono::milliseconds(0));
    catalogue->setApiFault({});
    catalogue->setStreamFault({});
}

FakeEpisode CatalogueHomeFixture::episode(const std::string& title, const std::string& day,
                                          const std::string& streamPath) {
    // For title "A" and day "2026-01-02", the contents id is
    // "[radio]vod;A;r1;2026-01-02T06:00:00+09:00_2026-01-02T06:00:06+09:00". That span matches the
    // stream's 6 seconds.
    return {title, day + " 放送", "[radio]vod;" + title + ";r1;" + day + "T06:00:00+09:00_" + day + "T06:00:06+09:00",
            catalogue->streamUrl(streamPath)};
}

QProcessEnvironment CatalogueHomeFixture::homeEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_->path());
    env.insert("XDG_CONFIG_HOME", home_->filePath("config"));
    env.insert("XDG_DATA_HOME", home_->filePath("data"));
    env.insert("SORAMADO_API_BASE_URL", QString::fromStdString(catalogue->apiBaseUrl()));
    env.insert("SORAMADO_CA_FILE", QString::fromStdString(catalogue->caFile()));
    return env;
}

}  // namespace soramado::test
