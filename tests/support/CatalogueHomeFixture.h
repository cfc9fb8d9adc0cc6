#pragma once

#include "HlsFixture.h"
#include "LoopbackCatalogue.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace soramado::test {

// What a run records against: the loopback catalogue with the HLS stream (6 s) served beside it
// as "stream.m3u8" (any other path is 404), made once per suite, and for each case a temporary
// home for the subscriptions, the library and the music folder. Each case starts with no
// series, no delay and no fault.
class CatalogueHomeFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // An episode of the 6-second stream aired on `day` (YYYY-MM-DD) at 06:00 in Japan.
    static FakeEpisode episode(const std::string& title, const std::string& day,
                               const std::string& streamPath = "stream.m3u8");

    QString musicDir() const { return home_->filePath(QStringLiteral("Music/soramado")); }
    QString libraryPath() const { return home_->filePath(QStringLiteral("data/soramado/library.sqlite3")); }
    QString subscriptionsPath() const { return home_->filePath(QStringLiteral("config/soramado/subscriptions.txt")); }
    // This process's environment with HOME and the XDG folders in the case's home and the
    // catalogue's address and CA: a soramado binary started with it finds the case's files.
    QProcessEnvironment homeEnvironment() const;

    static std::unique_ptr<HlsFixture> stream;
    static std::unique_ptr<LoopbackCatalogue> catalogue;
    std::unique_ptr<QTemporaryDir> home_;
};

}  // namespace soramado::test
