#pragma once

#include "RecordingTrafficLog.h"
#include "TestPki.h"
#include "feed/FeedClient.h"
#include "loopback/LoopbackServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace soramado::test {

// A TLS loopback server with certificates from a CA made for the suite, and a feed client
// that trusts that CA, with short time limits so that failure cases end quickly.
class FeedServerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;

    static FeedClientSettings shortSettings();
    // A server with the suite's trusted certificate unless told otherwise.
    static std::unique_ptr<loopback::LoopbackServer> startServer(loopback::LoopbackServer::Handler handler,
                                                                 const loopback::CertificateFiles& identity);
    std::string url(std::string_view pathAndQuery) const { return server->baseUrl() + std::string(pathAndQuery); }

    static std::unique_ptr<QTemporaryDir> directory;
    static std::unique_ptr<TestPki> pki;

    std::unique_ptr<loopback::LoopbackServer> server;
    RecordingTrafficLog log;
    std::unique_ptr<FeedClient> client;
};

}  // namespace soramado::test
