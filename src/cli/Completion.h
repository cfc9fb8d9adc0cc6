#pragma once

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace soramado::cli {

// What a shell may put in the place of the last of `words` (the words after the program's
// name up to the one being completed, which may be empty), made from the command table: a
// first line saying how, "words", "folders" or "files", then for "words" one line per word
// that begins as the last one does, with what it is after a tab. `keywords` lists the
// keywords followed, asked only where one is completed. The shell scripts in
// packaging/completion ask for it as `soramado-cli __complete WORD...`.
std::string completionAnswer(const std::vector<std::string>& words, const std::function<QStringList()>& keywords);

// The hidden command that answers the shell.
inline constexpr const char* kCompleteCommand = "__complete";

}  // namespace soramado::cli
