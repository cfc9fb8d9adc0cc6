#include "cli/CliApp.h"

#include "cli/CommandDeclaration.h"
#include "cli/Completion.h"
#include "cli/ExitCode.h"
#include "cli/HelpText.h"
#include "common/AppError.h"
#include "common/TerminalText.h"
#include "feed/SilentTrafficLog.h"
#include "feed/StderrTrafficLog.h"
#include "library/Subscriptions.h"

#include <CLI/CLI.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soramado::cli {

namespace {

// The command whose help is asked for ("" for the whole program), or nothing when --help or
// -h is not among the arguments (before a "--").
std::optional<std::string> helpTopic(int argc, const char* const* argv) {
    std::string command;
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") asked = true;
        if (command.empty() && findCommand({arg}) != nullptr) command = arg;
    }
    if (!asked) return std::nullopt;
    return command;
}

// A command of the table as CLI11 parses it, with each of its options and arguments by name.
struct ParserCommand {
    const CommandDeclaration* declared = nullptr;
    CLI::App* app = nullptr;
    std::map<std::string, CLI::Option*> options;
};

std::map<std::string, CLI::Option*> addOptions(CLI::App& app, const std::vector<OptionDeclaration>& options) {
    std::map<std::string, CLI::Option*> added;
    for (const OptionDeclaration& declared : options) {
        // Help and version are answered before any parsing.
        if (declared.name == "--help" || declared.name == "--version") continue;
        CLI::Option* option = nullptr;
        if (declared.value.empty()) {
            option = app.add_flag(declared.name, declared.help);
        } else {
            option = app.add_option(declared.name, CLI::callback_t{}, declared.help)->type_name(declared.value);
            const auto words = static_cast<int>(std::count(declared.value.begin(), declared.value.end(), ' ')) + 1;
            if (words > 1) option->expected(words);
        }
        if (declared.range) option->check(CLI::Range(declared.range->first, declared.range->second));
        added[declared.name] = option;
    }
    return added;
}

void addCommand(CLI::App& parent, const CommandDeclaration& declared, std::vector<ParserCommand>& commands) {
    ParserCommand command{&declared, parent.add_subcommand(declared.name, declared.summary), {}};
    for (const ArgumentDeclaration& argument : declared.arguments) {
        CLI::Option* option = command.app->add_option(argument.name, CLI::callback_t{}, argument.help);
        if (argument.required) option->required();
        if (argument.repeated) option->expected(CLI::detail::expected_max_vector_size);
        command.options[argument.name] = option;
    }
    command.options.merge(addOptions(*command.app, declared.options));
    for (const OptionDeclaration& option : declared.options) {
        if (!option.excludes.empty()) command.options.at(option.name)->excludes(command.options.at(option.excludes));
        if (!option.needs.empty()) command.options.at(option.name)->needs(command.options.at(option.needs));
    }
    for (const ArgumentDeclaration& argument : declared.arguments)
        if (!argument.excludes.empty())
            command.options.at(argument.name)->excludes(command.options.at(argument.excludes));
    commands.push_back(command);
    for (const CommandDeclaration& sub : declared.subcommands) addCommand(*command.app, sub, commands);
}

void addGiven(ParsedCommand& parsed, const std::map<std::string, CLI::Option*>& options) {
    for (const auto& [name, option] : options)
        if (option->count() > 0) parsed.add(name, option->results());
}

// The settings the command line names (--api-base-url, --ca-file, --ffmpeg-folder).
std::map<SettingKey, QString> settingOptions(const ParsedCommand& parsed) {
    std::map<SettingKey, QString> options;
    for (const OptionDeclaration& option : commandTable().globalOptions)
        if (const auto key = settingKeyNamed(option.name.substr(2)); key && parsed.has(option.name))
            options[*key] = parsed.value(option.name);
    return options;
}

// The shell's question: the settings are read only for the keywords followed, and a file
// that cannot be read leaves them out.
int answerShell(int argc, const char* const* argv, CliContext& context) {
    const auto keywords = [&context] {
        try {
            const AppSettings settings = context.loadSettings ? context.loadSettings({}) : context.settings;
            return Subscriptions(settings.subscriptionsPath).list();
        } catch (const std::exception&) {
            return QStringList();
        }
    };
    context.out << completionAnswer({argv + 2, argv + argc}, keywords);
    return toInt(ExitCode::Done);
}

}  // namespace

int runCli(int argc, const char* const* argv, CliContext& context) {
    const ProgramDeclaration& program = commandTable();
    if (argc > 1 && std::string(argv[1]) == kCompleteCommand) return answerShell(argc, argv, context);

    // --help is answered before anything is checked, with the defaults in force where the
    // settings can be read.
    if (const std::optional<std::string> topic = helpTopic(argc, argv)) {
        AppSettings shown = context.settings;
        if (context.loadSettings) {
            try {
                shown = context.loadSettings({});
            } catch (const AppError&) {
                // The help stays useful with a broken settings file; the command would say why.
            }
        }
        context.out << helpText(*topic, shown);
        return toInt(ExitCode::Done);
    }

    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-' && findCommand({argv[1]}) == nullptr) {
        context.err << program.name << ": unknown command " << argv[1] << "\nRun with --help for more information.\n";
        return toInt(ExitCode::BadUsage);
    }
    // Help is made from the table (HelpText.cpp), so that it reads as the manual page does.
    CLI::App app(program.summary, program.name);
    app.set_help_flag();
    app.set_version_flag("--version", program.name + " " SORAMADO_VERSION);
    app.require_subcommand(1, 1);
    app.fallthrough();
    const std::map<std::string, CLI::Option*> globals = addOptions(app, program.globalOptions);
    std::vector<ParserCommand> commands;
    for (const CommandDeclaration& declared : program.commands) addCommand(app, declared, commands);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        // Not CLI11's own printing: it flushes, and a failed flush would lose why it failed.
        context.out << e.what() << '\n';
        return toInt(ExitCode::Done);
    } catch (const CLI::ParseError& e) {
        context.err << program.name << ": " << e.what() << "\nRun " << program.name
                    << " --help for more information.\n";
        return toInt(ExitCode::BadUsage);
    }
    // The deepest command given: "config set" rather than "config".
    const ParserCommand* chosen = nullptr;
    for (const ParserCommand& command : commands)
        if (command.app->parsed()) chosen = &command;
    ParsedCommand parsed;
    addGiven(parsed, globals);
    addGiven(parsed, chosen->options);

    CliContext run = context;
    if (context.loadSettings) {
        try {
            run.settings = context.loadSettings(settingOptions(parsed));
        } catch (const AppError& error) {
            // Nothing runs on settings that were read only in part, except what mends them.
            if (!chosen->declared->mendsSettings) {
                context.err << program.name << ": " << withVisibleControls(error.message()).toStdString() << '\n';
                return toInt(ExitCode::BadUsage);
            }
        }
    }
    SilentTrafficLog silent;
    StderrTrafficLog toStderr;
    if (!run.trafficLog) run.trafficLog = parsed.has("--trace") ? static_cast<TrafficLog*>(&toStderr) : &silent;
    try {
        return toInt(chosen->declared->run(run, parsed));
    } catch (const CliFailure& failure) {
        // Messages quote titles, keywords and server words: nothing in them may drive the terminal.
        context.err << program.name << ": " << withVisibleControls(failure.message()).toStdString() << '\n';
        return toInt(failure.code());
    }
}

}  // namespace soramado::cli
