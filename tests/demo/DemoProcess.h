#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace soramado::test {

// The soramado-demo-catalogue program, started as a user would start it, with its readiness
// line read. The destructor stops it with SIGTERM (SIGKILL after a bound) and reaps it.
class DemoProcess {
public:
    // Starts the program with `args` (ports default to 0 = any) and waits at most two minutes
    // for its readiness line; `ready()` tells whether it came.
    explicit DemoProcess(const QString& dataDir, QStringList args = {"--api-port", "0", "--stream-port", "0"});
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    bool ready() const { return !apiBaseUrl_.isEmpty(); }
    QString apiBaseUrl() const { return apiBaseUrl_; }
    QString caFile() const { return caFile_; }
    QString streamBaseUrl() const { return streamBaseUrl_; }
    // Everything it wrote to stderr so far.
    QString errors();

    // Waits up to `msecs` for it to end by itself; its exit code, or -1.
    int exitCode(int msecs = 30000);
    // SIGTERM, then waits up to `msecs` for it to end; true when it ended with exit code 0.
    bool stop(int msecs = 10000);

    static QString program();

private:
    QProcess process_;
    QString apiBaseUrl_;
    QString caFile_;
    QString streamBaseUrl_;
    QByteArray errors_;
};

}  // namespace soramado::test
