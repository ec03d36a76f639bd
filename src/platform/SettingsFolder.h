// Where TAV.ini is kept.
//
// A portable copy (the runnable folder build/game/, or a copy the user unpacked
// somewhere of his own) keeps its records beside the program. An installed copy
// lives in a folder the user may not write (/usr/libexec/tarvelo): its records go to
// the user's data folder, $XDG_DATA_HOME/tarvelo/ (by default ~/.local/share/tarvelo/).
// The installation marks its program folder with the file INSTALLED, so that even a
// user who may write there (root) keeps his records in his own data folder.
#pragma once

#include <string>

namespace plat {

// The file beside an installed program that says it is one.
inline constexpr const char* kInstalledMark = "INSTALLED";

// The folder for a portable copy or an installed one: "" for beside the program, else
// the data folder named by xdgDataHome (used when it is an absolute path) or home +
// "/.local/share", with "tarvelo/" appended. Null stands for unset.
std::string SettingsFolderFor(bool portable, const char* xdgDataHome, const char* home);

// The same for the running program in programFolder (portable when the folder is
// writable and holds no kInstalledMark), from the environment; the data folder is
// created when it is chosen and missing.
std::string ChooseSettingsFolder(const std::string& programFolder);

}  // namespace plat
