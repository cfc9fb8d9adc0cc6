#pragma once

#include <QString>

#include <optional>

namespace soramado::xdg {

// The XDG base directories, read from the environment at each call. A relative value is
// ignored as the base directory rules require.
QString configHome();  // $XDG_CONFIG_HOME, else ~/.config
QString dataHome();    // $XDG_DATA_HOME, else ~/.local/share
// $XDG_RUNTIME_DIR when set to an absolute path; nothing otherwise (no stand-in is made).
std::optional<QString> runtimeDir();

// The user's music folder: XDG_MUSIC_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Music.
QString musicDir();

}  // namespace soramado::xdg
