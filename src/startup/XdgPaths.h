#pragma once

#include "startup/ProcessEnvironment.h"

#include <QString>

#include <optional>

namespace soramado::xdg {

// The XDG base directories, from the environment given. A relative value is ignored as the
// base directory rules require.
QString homeDir(const Environment& environment);     // $HOME, else the account's home folder
QString configHome(const Environment& environment);  // $XDG_CONFIG_HOME, else ~/.config
QString dataHome(const Environment& environment);    // $XDG_DATA_HOME, else ~/.local/share
// $XDG_RUNTIME_DIR when set to an absolute path; nothing otherwise (no stand-in is made).
std::optional<QString> runtimeDir(const Environment& environment);

// The user's music folder: XDG_MUSIC_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Music.
// Throws AppError "EFOpenError" when user-dirs.dirs is there but is no small regular file.
QString musicDir(const Environment& environment);

}  // namespace soramado::xdg
