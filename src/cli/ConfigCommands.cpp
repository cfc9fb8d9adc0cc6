#include "cli/ConfigCommands.h"

#include "cli/CliOutput.h"
#include "common/AppError.h"
#include "startup/Settings.h"

namespace soramado::cli {

ExitCode runConfig(CliContext& context) {
    if (!context.settings.resolved) throw CliFailure(ExitCode::BadUsage, QStringLiteral("no settings were read"));
    const Settings& settings = *context.settings.resolved;
    for (const SettingName& name : settingNames()) {
        printLine(context.out, {QString::fromLatin1(name.name.data(), static_cast<qsizetype>(name.name.size())),
                                settings.at(name.key).value, describeSource(settings, name.key)});
    }
    return ExitCode::Done;
}

ExitCode runConfigSet(CliContext& context, const QString& key, const QString& value) {
    if (!context.settings.resolved) throw CliFailure(ExitCode::BadUsage, QStringLiteral("no settings were read"));
    const QString& file = context.settings.resolved->filePath;
    try {
        writeSetting(file, key, value, context.settings.home);
    } catch (const AppError& error) {
        throw CliFailure(ExitCode::BadUsage, error.message());
    }
    context.out << QStringLiteral("%1 = %2 written to %3\n").arg(key, value, file).toStdString();
    return ExitCode::Done;
}

}  // namespace soramado::cli
