/*
 * Carries out the two config commands: printing the settings in force, and writing one setting
 * into the settings file. Printing needs settings that were resolved. Writing takes the file of
 * the resolved settings when there is one, and otherwise asks the context to locate it, so a file
 * that failed to load can still be changed.
 */
#include "cli/ConfigCommands.h"

#include "cli/CliOutput.h"
#include "common/AppError.h"
#include "common/TerminalText.h"
#include "startup/Settings.h"

namespace soramado::cli {

ExitCode runConfig(CliContext& context) {
    // Without resolved settings there is nothing to list, and the command ends with BadUsage.
    if (!context.settings.resolved) throw CliFailure(ExitCode::BadUsage, QStringLiteral("no settings were read"));
    const Settings& settings = *context.settings.resolved;
    for (const SettingName& name : settingNames()) {
        printLine(context.out, {QString::fromLatin1(name.name.data(), static_cast<qsizetype>(name.name.size())),
                                settings.at(name.key).value, describeSource(settings, name.key)});
    }
    return ExitCode::Done;
}

ExitCode runConfigSet(CliContext& context, const QString& key, const QString& value) {
    SettingsFileLocation where;
    // Prefers the resolved file and its home, then the locator. With neither, the command fails
    // before writing anything.
    if (context.settings.resolved) where = {context.settings.resolved->filePath, context.settings.home};
    else if (context.locateSettingsFile) where = context.locateSettingsFile();
    else throw CliFailure(ExitCode::BadUsage, QStringLiteral("no settings were read"));
    QString stillWrong;
    try {
        // An AppError from writing becomes BadUsage with its message. A non-empty result names
        // what still keeps the file from loading after the write.
        stillWrong = writeSetting(where.filePath, key, value, where.home);
    } catch (const AppError& error) {
        throw CliFailure(ExitCode::BadUsage, error.message());
    }
    context.out << QStringLiteral("%1 = %2 written to %3\n").arg(key, value, where.filePath).toStdString();
    // The key asked for is written; the user must still hear what keeps every command from running.
    if (!stillWrong.isEmpty())
        context.err << "soramado-cli: the settings still cannot be used: "
                    << withVisibleControls(stillWrong).toStdString() << '\n';
    // Done even when a problem remains, because the key asked for was written.
    return ExitCode::Done;
}

}  // namespace soramado::cli
