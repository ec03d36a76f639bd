// Where TAV.ini is kept.
//
// A portable copy (the runnable folder build/game/, or a copy the user unpacked
// somewhere of his own) keeps its records beside the program. An installed copy
// lives in a folder the user may not write (/usr/share/tarvelo): its records go to
// the user's data folder, $XDG_DATA_HOME/tarvelo/ (by default ~/.local/share/tarvelo/).
#pragma once

#include <string>

namespace plat {

// The folder for a program whose folder is or is not writable: "" for beside the
// program, else the data folder named by xdgDataHome (used when it is an absolute
// path) or home + "/.local/share", with "tarvelo/" appended. Null stands for unset.
std::string SettingsFolderFor(bool programFolderWritable, const char* xdgDataHome, const char* home);

// The same for the running program in programFolder, from the environment; the data
// folder is created when it is chosen and missing.
std::string ChooseSettingsFolder(const std::string& programFolder);

}  // namespace plat
