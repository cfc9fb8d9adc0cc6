#pragma once

#include <string>

namespace soramado {
struct AppSettings;
}

namespace soramado::cli {

// What --help prints, made from the command table: the whole program's help for an empty
// `command`, else that command's, with the defaults in force (the music folder, the jobs, the
// settings file, the API address) taken from `settings`. The manual page says the same. Empty
// for an unknown command.
std::string helpText(const std::string& command, const AppSettings& settings);

// `text` with the table's {api-base-url}, {jobs}, {music-folder} and {settings-file} replaced
// by the values in `settings`.
std::string withDefaults(const std::string& text, const AppSettings& settings);

}  // namespace soramado::cli
