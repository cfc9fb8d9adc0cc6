/*
 * Answers a shell's completion request by walking the words already typed against the command
 * table. The walk tracks which command or subcommand was named, which option is still owed values,
 * whether "--" ended the options and how many positional arguments have passed; the state left
 * after the walk picks what to offer for the last word. Every answer is a kind line, then for
 * "words" one tab-separated word and description per candidate that starts with the typed prefix.
 * For "folders" and "files" only the kind is sent, and the shell does the rest. The list of
 * followed keywords is fetched only when a keyword is being completed.
 */
#include "cli/Completion.h"

#include "cli/CommandDeclaration.h"

#include <QRegularExpression>

#include <algorithm>

namespace soramado::cli {

namespace {

struct Candidate {
    std::string word;
    std::string about;
};

// An option's help without the value in force, which a shell's list has no room for.
std::string aboutOption(const std::string& help) {
    // Removes a " (now {name})" marker from option help, so "downloads at once (now {jobs})"
    // becomes "downloads at once". The expression is static, so it is built only once.
    static const QRegularExpression inForce(QStringLiteral(" \\(now \\{[a-z-]+\\}\\)"));
    return QString::fromStdString(help).remove(inForce).toStdString();
}

// Candidates that do not start with `prefix` are dropped. With the defaults the answer is just the
// kind line: nothing to offer for "words", or a path left to the shell.
std::string answer(const char* kind, const std::vector<Candidate>& candidates = {}, const std::string& prefix = {}) {
    std::string text = std::string(kind) + '\n';
    for (const Candidate& c : candidates)
        if (c.word.starts_with(prefix)) text += c.word + '\t' + c.about + '\n';
    return text;
}

// Turns a declared completion kind into an answer. Nothing, and any kind not handled, gives an
// empty "words" answer.
std::string complete(Completion completion, const std::vector<std::string>& words, const std::string& prefix,
                     const std::function<QStringList()>& keywords) {
    switch (completion) {
    case Completion::Folder: return answer("folders");
    case Completion::File: return answer("files");
    case Completion::Words: {
        std::vector<Candidate> candidates;
        candidates.reserve(words.size());
        for (const std::string& word : words) candidates.push_back({word, {}});
        return answer("words", candidates, prefix);
    }
    case Completion::Keywords: {
        const QStringList followed = keywords();
        std::vector<Candidate> candidates;
        candidates.reserve(static_cast<std::size_t>(followed.size()));
        for (const QString& keyword : followed) candidates.push_back({keyword.toStdString(), "followed"});
        return answer("words", candidates, prefix);
    }
    case Completion::Nothing: break;
    }
    return answer("words");
}

// The command's own options are searched before the global ones, so a command option shadows a
// global option with the same long or short name. A null command searches only the globals.
const OptionDeclaration* findOption(const CommandDeclaration* command, const std::string& name) {
    const auto named = [&](const OptionDeclaration& o) { return o.name == name || o.shortName == name; };
    if (command != nullptr) {
        const auto own = std::find_if(command->options.begin(), command->options.end(), named);
        if (own != command->options.end()) return &*own;
    }
    const auto& global = commandTable().globalOptions;
    const auto found = std::find_if(global.begin(), global.end(), named);
    return found == global.end() ? nullptr : &*found;
}

// Counts the space-separated placeholders in the option's value text: "" gives 0, "FILE" gives 1
// and "KEY VALUE" gives 2.
std::size_t valueCount(const OptionDeclaration& option) {
    if (option.value.empty()) return 0;
    return static_cast<std::size_t>(std::count(option.value.begin(), option.value.end(), ' ')) + 1;
}

}  // namespace

std::string completionAnswer(const std::vector<std::string>& words, const std::function<QStringList()>& keywords) {
    const ProgramDeclaration& program = commandTable();
    const std::string current = words.empty() ? std::string() : words.back();
    const CommandDeclaration* command = nullptr;
    const OptionDeclaration* awaited = nullptr;  // the option whose value is being written
    std::size_t valuesLeft = 0;
    std::size_t positional = 0;
    bool optionsEnded = false;
    // Every word except the last, which is the one being completed, is only used to build state.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        // Words owed to the previous option are skipped without being looked at, even when they
        // begin with '-'.
        if (valuesLeft > 0) {
            --valuesLeft;
            continue;
        }
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.starts_with('-')) {
            // An unknown option gets 0 values, so the word after it is read as usual.
            awaited = findOption(command, word);
            valuesLeft = awaited != nullptr ? valueCount(*awaited) : 0;
        } else if (command == nullptr || (positional == 0 && !command->subcommands.empty())) {
            const auto& level = command == nullptr ? program.commands : command->subcommands;
            const auto named = std::find_if(level.begin(), level.end(), [&](const auto& c) { return c.name == word; });
            if (named != level.end()) command = &*named;
            else if (command == nullptr) return answer("words");
            else ++positional;
        } else {
            ++positional;
        }
    }
    // Only an option's first value is completed. For a value "KEY VALUE", valuesLeft is 2 right
    // after the option, which equals the count, so the first value gets candidates; once that word
    // is typed, valuesLeft is 1 and the answer is empty.
    if (valuesLeft > 0)
        return valuesLeft == valueCount(*awaited) ? complete(awaited->completion, awaited->words, current, keywords)
                                                  : answer("words");
    // Offers the command's options and then the global ones, matched by long name only.
    if (!optionsEnded && current.starts_with('-')) {
        std::vector<Candidate> options;
        if (command != nullptr)
            for (const OptionDeclaration& o : command->options) options.push_back({o.name, aboutOption(o.help)});
        for (const OptionDeclaration& o : program.globalOptions) options.push_back({o.name, aboutOption(o.help)});
        return answer("words", options, current);
    }
    if (command == nullptr || (positional == 0 && !command->subcommands.empty())) {
        std::vector<Candidate> names;
        for (const CommandDeclaration& c : command == nullptr ? program.commands : command->subcommands)
            names.push_back({c.name, c.summary});
        return answer("words", names, current);
    }
    const auto& arguments = command->arguments;
    // The positional index picks the argument's declaration. Past the end, the last argument is
    // reused only when it repeats.
    if (positional < arguments.size())
        return complete(arguments[positional].completion, arguments[positional].words, current, keywords);
    if (!arguments.empty() && arguments.back().repeated)
        return complete(arguments.back().completion, arguments.back().words, current, keywords);
    return answer("words");
}

}  // namespace soramado::cli
