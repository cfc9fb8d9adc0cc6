/*
 * Renders the --help text of the program and of each command from the command table. Commands and
 * options are laid out in two columns, followed by the examples and the exit codes. Placeholders
 * such as {settings-file} and {jobs} are then replaced by the values in force, so the help shows
 * this run's defaults.
 */
#include "cli/HelpText.h"

#include "cli/CommandDeclaration.h"
#include "startup/AppSettings.h"

#include <QString>

namespace soramado::cli {

namespace {

// Where the second column of the lists of commands and options starts.
constexpr std::size_t kSecondColumn = 28;

std::string twoColumns(const std::string& left, const std::string& right) {
    std::string line = "  " + left;
    // "  list" is 6 characters and is padded to column 28. A left part of 27 characters or more
    // gets just two spaces, so the columns never touch.
    line += line.size() + 2 > kSecondColumn ? std::string("  ") : std::string(kSecondColumn - line.size(), ' ');
    return line + right + '\n';
}

std::string optionLines(const std::vector<OptionDeclaration>& options) {
    std::string lines;
    for (const OptionDeclaration& option : options) {
        // With a short name and a value this gives "-j, --jobs N"; without a short name, only the
        // long name is shown.
        std::string names = option.shortName.empty() ? option.name : option.shortName + ", " + option.name;
        if (!option.value.empty()) names += ' ' + option.value;
        lines += twoColumns(names, option.help);
    }
    return lines;
}

std::string examples(const std::vector<std::string>& lines) {
    std::string text = "Examples:\n";
    for (const std::string& line : lines) text += "  " + line + '\n';
    return text;
}

std::string programHelp(const ProgramDeclaration& program) {
    std::string text =
        "usage: " + program.usage + "\n\n" + program.summary + "\n\nCommands (COMMAND --help tells more):\n";
    for (const CommandDeclaration& command : program.commands)
        text += twoColumns(command.synopsis.empty() ? command.name : command.name + ' ' + command.synopsis,
                           command.summary);
    text += "\nGlobal options (before or after COMMAND):\n" + optionLines(program.globalOptions);
    return text + '\n' + program.settings + '\n' + examples(program.examples) + '\n' + program.exitCodes;
}

std::string commandHelp(const ProgramDeclaration& program, const CommandDeclaration& command) {
    std::string text = "usage: " + program.name + ' ' + command.usage + "\n\n" + command.description;
    if (!command.options.empty()) text += "\nOptions:\n" + optionLines(command.options);
    text += '\n' + examples(command.examples);
    return text + "\nGlobal options and settings: " + program.name + " --help\n\n" + program.exitCodes;
}

}  // namespace

// What a subscription without keeping of its own keeps, in the settings' words.
QString keepingDefault(const AppSettings& settings) {
    QStringList parts;
    // Both set gives "keep = 5, keep-days = 30", and neither gives "every recording".
    if (settings.keep) parts << QStringLiteral("keep = %1").arg(*settings.keep);
    if (settings.keepDays) parts << QStringLiteral("keep-days = %1").arg(*settings.keepDays);
    return parts.isEmpty() ? QStringLiteral("every recording") : parts.join(QStringLiteral(", "));
}

std::string withDefaults(const std::string& text, const AppSettings& settings) {
    // Without resolved settings, the help names the usual file location and music folder in words
    // instead of actual paths.
    const QString file =
        settings.resolved ? settings.resolved->filePath : QStringLiteral("$XDG_CONFIG_HOME/soramado/soramado.conf");
    const QString music =
        settings.musicDir.isEmpty() ? QStringLiteral("the music folder + /soramado") : settings.musicDir;
    // Each replace changes every occurrence of its placeholder, so a placeholder used twice is
    // filled both times.
    return QString::fromStdString(text)
        .replace(QLatin1String("{settings-file}"), file)
        .replace(QLatin1String("{music-folder}"), music)
        .replace(QLatin1String("{jobs}"), QString::number(settings.jobs))
        .replace(QLatin1String("{keep}"), keepingDefault(settings))
        .replace(QLatin1String("{api-base-url}"), QString::fromStdString(settings.apiBaseUrl))
        .toStdString();
}

std::string helpText(const std::string& command, const AppSettings& settings) {
    const ProgramDeclaration& program = commandTable();
    if (command.empty()) return withDefaults(programHelp(program), settings);
    const CommandDeclaration* found = findCommand({command});
    // An unknown command gives an empty string, and the caller decides what to do with it.
    return found == nullptr ? std::string() : withDefaults(commandHelp(program, *found), settings);
}

}  // namespace soramado::cli
