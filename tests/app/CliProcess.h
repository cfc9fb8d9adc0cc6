#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace soramado::test {

// The real soramado-cli, with HOME and the XDG folders in the test's home, as a user's
// terminal (or another process writing while the window shows) runs it.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// `extra`: variables set besides, such as the API address and the test CA.
inline CliRun runCli(const QString& home, const QStringList& arguments, const QMap<QString, QString>& extra = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    for (auto it = extra.begin(); it != extra.end(); ++it) env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SORAMADO_CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        ADD_FAILURE() << "soramado-cli still running after 60 s: " << arguments.join(u' ').toStdString();
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

}  // namespace soramado::test
