#pragma once

#include <QProcess>
#include <QString>

namespace soramado::test {

// `python3 -m http.server` on 127.0.0.1, on a port the kernel picks, serving `folder` as a web
// server the user trusts would: the static server the README offers for a try. It is killed on
// destruction, and by the kernel when the test process dies.
class StaticServer {
public:
    explicit StaticServer(const QString& folder);
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    // "http://127.0.0.1:PORT/"; empty when the server did not start, and error() says why.
    const QString& baseUrl() const { return baseUrl_; }
    const QString& error() const { return error_; }

private:
    QProcess server_;
    QString baseUrl_;
    QString error_;
};

}  // namespace soramado::test
