#pragma once

#include <string>
#include <vector>

namespace soramado {
struct AppSettings;
}

namespace soramado::cli {

// The commands, in the order the help lists them.
const std::vector<std::string>& commandNames();

// What --help prints: the whole program's help for an empty `command`, else that command's,
// with the defaults in force (the music folder, the jobs, the settings file) taken from
// `settings`. The manual page says the same. Empty for an unknown command.
std::string helpText(const std::string& command, const AppSettings& settings);

}  // namespace soramado::cli
