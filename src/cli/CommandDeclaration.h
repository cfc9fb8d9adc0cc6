#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace soramado::cli {

// What a shell offers in a word's place (asked through `soramado-cli __complete`).
enum class Completion {
    Nothing,   // free text
    Folder,    // a folder's path
    File,      // a file's path
    Words,     // the words listed with it
    Keywords,  // the keywords followed
};

// One option as the parser takes it, --help prints it and the shell completes it. In `help`,
// {api-base-url}, {jobs}, {music-folder} and {settings-file} stand for the value in force.
struct OptionDeclaration {
    std::string name;       // "--jobs"
    std::string value;      // what follows it, one word per value: "N", "SITE_ID CORNER_ID"; "" for a flag
    std::string help;       // its line in --help
    std::string shortName;  // "-h", or ""
    std::string excludes;   // an option or argument of the same command it cannot go with
    std::string needs;      // an option it is meaningless without
    std::optional<std::pair<int, int>> range;  // a number from .first to .second
    Completion completion = Completion::Nothing;
    std::vector<std::string> words;  // with Completion::Words
};

struct ArgumentDeclaration {
    std::string name;  // "REGEX", "EPISODE_ID"
    std::string help;
    bool required = true;
    bool repeated = false;  // one or more
    std::string excludes;
    Completion completion = Completion::Nothing;
    std::vector<std::string> words;
};

// What a command was given: each option, flag or argument by its name.
class ParsedCommand {
public:
    void add(const std::string& name, std::vector<std::string> values) { given_[name] = std::move(values); }
    bool has(const std::string& name) const { return given_.count(name) > 0; }
    // The first value; empty when not given.
    QString value(const std::string& name) const;
    QStringList values(const std::string& name) const;

private:
    std::map<std::string, std::vector<std::string>> given_;
};

using CommandRun = std::function<ExitCode(CliContext& context, const ParsedCommand& parsed)>;

// One command, declared once: the parser, --help, the shell completion and the check of the
// manual page are all made from this.
struct CommandDeclaration {
    std::string name;      // "search"
    std::string synopsis;  // after the name in the list of commands: "REGEX"
    std::string summary;   // its line in that list, and what the shell shows beside it
    std::string usage;     // --help's usage, after "usage: " (a second line indented to match)
    std::string description;
    std::vector<ArgumentDeclaration> arguments;
    std::vector<OptionDeclaration> options;
    std::vector<std::string> examples;  // command lines, each after "  "
    // A command with words of its own after it ("config set"): described in its parent's help.
    std::vector<CommandDeclaration> subcommands;
    CommandRun run;  // null: a command that only leads to its subcommands
    // Runs even when the settings cannot be used, so that `config set` can mend their file.
    bool mendsSettings = false;
};

// soramado-cli as a whole: its commands, the options before or after any of them, and the
// parts of the program's own help.
struct ProgramDeclaration {
    std::string name;
    std::string summary;
    std::string usage;
    std::vector<CommandDeclaration> commands;
    std::vector<OptionDeclaration> globalOptions;  // a name that is a setting's key ("--jobs") sets it
    std::string settings;                          // the help's paragraph on the settings
    std::vector<std::string> examples;
    std::string exitCodes;  // the help's closing list, on every level
};

// The one table of soramado-cli's commands (CommandTable.cpp).
const ProgramDeclaration& commandTable();

// The command `path` names ({"config", "set"}), or null.
const CommandDeclaration* findCommand(const std::vector<std::string>& path);

}  // namespace soramado::cli
