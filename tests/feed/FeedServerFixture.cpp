/*
 * Sets up the shared state for feed client tests. For the whole suite there is one temporary
 * folder with a test PKI inside it. For each test there is a TLS loopback server that answers
 * every request with 200 and an empty JSON object, plus a FeedClient that writes to the recording
 * log. SetUpTestSuite must run before SetUp, because the server's identity and the client's extra
 * CA file both come from pki. TearDownTestSuite frees the PKI before the folder that holds it.
 */
#include "FeedServerFixture.h"

#include "loopback/HttpAnswer.h"

namespace soramado::test {

std::unique_ptr<QTemporaryDir> FeedServerFixture::directory;
std::unique_ptr<TestPki> FeedServerFixture::pki;

void FeedServerFixture::SetUpTestSuite() {
    directory = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(directory->isValid());
    pki = std::make_unique<TestPki>(directory->path().toStdString());
}

void FeedServerFixture::TearDownTestSuite() {
    pki.reset();
    directory.reset();
}

void FeedServerFixture::SetUp() {
    server =
        startServer([](const loopback::Request&, loopback::Connection& c) { c.write(loopback::httpAnswer(200, "{}")); },
                    pki->server());
    client = std::make_unique<FeedClient>(log, shortSettings());
}

FeedClientSettings FeedServerFixture::shortSettings() {
    FeedClientSettings settings;
    settings.extraCaFile = pki->caFile().string();
    settings.connectTimeout = std::chrono::milliseconds(2000);
    settings.readTimeout = std::chrono::milliseconds(1000);
    settings.totalTimeout = std::chrono::milliseconds(2500);
    settings.redirectBodyWait = std::chrono::milliseconds(800);
    settings.maxBodyBytes = 4096;
    return settings;
}

std::unique_ptr<loopback::LoopbackServer> FeedServerFixture::startServer(loopback::LoopbackServer::Handler handler,
                                                                         const loopback::CertificateFiles& identity) {
    loopback::ServerOptions options;
    options.tls = identity;
    return std::make_unique<loopback::LoopbackServer>(std::move(handler), options);
}

}  // namespace soramado::test
