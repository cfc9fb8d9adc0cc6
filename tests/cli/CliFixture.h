#pragma once

#include "HlsFixture.h"
#include "LoopbackCatalogue.h"
#include "cli/CliContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace soramado::test {

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

// soramado-cli run in this process against a loopback catalogue, with its own subscriptions,
// library and music folder in a temporary home. The HLS stream (6 s) is made once per suite
// and served as "stream.m3u8"; any other path is 404.
class CliFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    cli::CliSettings settings() const;
    CliResult cli(const std::vector<std::string>& args, const std::atomic_bool* stop = nullptr) const {
        return cliWith(settings(), args, stop);
    }
    static CliResult cliWith(cli::CliSettings settings, const std::vector<std::string>& args,
                             const std::atomic_bool* stop = nullptr);

    // An episode of the 6-second stream aired on `day` (YYYY-MM-DD) at 06:00 in Japan.
    static FakeEpisode episode(const std::string& title, const std::string& day,
                               const std::string& streamPath = "stream.m3u8");

    QString musicDir() const { return home_->filePath(QStringLiteral("Music/soramado")); }
    QString libraryPath() const { return home_->filePath(QStringLiteral("data/soramado/library.sqlite3")); }
    QString subscriptionsPath() const { return home_->filePath(QStringLiteral("config/soramado/subscriptions.txt")); }

    static std::unique_ptr<test::HlsFixture> stream;
    static std::unique_ptr<LoopbackCatalogue> catalogue;
    std::unique_ptr<QTemporaryDir> home_;
};

}  // namespace soramado::test
