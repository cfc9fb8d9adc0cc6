#include "CliFixture.h"

#include "cli/CliApp.h"

#include <QFile>

#include <sstream>

namespace soramado::test {

std::unique_ptr<test::HlsFixture> CliFixture::stream;
std::unique_ptr<LoopbackCatalogue> CliFixture::catalogue;

void CliFixture::SetUpTestSuite() {
    stream = std::make_unique<test::HlsFixture>(6, 2);
    catalogue = std::make_unique<LoopbackCatalogue>(QFile::encodeName(stream->directory()).toStdString());
}

void CliFixture::TearDownTestSuite() {
    catalogue.reset();
    stream.reset();
}

void CliFixture::SetUp() {
    home_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    catalogue->setSeries({});
    catalogue->setSegmentDelay(std::chrono::milliseconds(0));
    catalogue->setApiFault({});
    catalogue->setStreamFault({});
}

cli::CliSettings CliFixture::settings() const {
    cli::CliSettings s;
    s.apiBaseUrl = catalogue->apiBaseUrl();
    s.feedSettings.extraCaFile = catalogue->caFile();
    s.feedSettings.connectTimeout = std::chrono::milliseconds(5000);
    s.feedSettings.readTimeout = std::chrono::milliseconds(5000);
    s.ffmpegPath = QStringLiteral("/usr/bin/ffmpeg");
    s.ffprobePath = QStringLiteral("/usr/bin/ffprobe");
    s.subscriptionsPath = subscriptionsPath();
    s.libraryPath = libraryPath();
    s.musicDir = musicDir();
    s.lockWait = std::chrono::seconds(60);
    return s;
}

CliResult CliFixture::cliWith(cli::CliSettings settings, const std::vector<std::string>& args,
                              const std::atomic_bool* stop) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context{std::move(settings), out, err};
    context.stop = stop;
    std::vector<const char*> argv{"soramado-cli"};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    CliResult result;
    result.code = cli::runCli(static_cast<int>(argv.size()), argv.data(), context);
    result.out = out.str();
    result.err = err.str();
    return result;
}

FakeEpisode CliFixture::episode(const std::string& title, const std::string& day, const std::string& streamPath) {
    return {title, day + " 放送", "[radio]vod;" + title + ";r1;" + day + "T06:00:00+09:00_" + day + "T06:00:06+09:00",
            catalogue->streamUrl(streamPath)};
}

}  // namespace soramado::test
