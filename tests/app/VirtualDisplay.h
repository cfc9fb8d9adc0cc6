#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace soramado::test {

// An X display of its own (Xvfb, which picks a free number and says which), for the real
// binary as it runs on a desktop, and the X tools that look at it or work it as a user would.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
             QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (server_.waitForReadyRead(30000)) {
            const QByteArray line = server_.readLine().trimmed();
            if (!line.isEmpty()) name_ = QStringLiteral(":") + QString::fromLatin1(line);
        }
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(10000);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb did not start within 30 s.
    QString name() const { return name_; }

    // Runs an X tool on this display for at most 20 s; its standard output, and its exit code
    // in `status` (-1 when it did not end in time).
    QString run(const QString& program, const QStringList& args, int* status = nullptr) const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        tool.setProcessEnvironment(env);
        tool.start(program, args);
        const bool ended = tool.waitForFinished(20000);
        if (!ended) {
            tool.kill();
            tool.waitForFinished(5000);
        }
        if (status != nullptr) *status = ended && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

private:
    QProcess server_;
    QString name_;
};

}  // namespace soramado::test
