#include "platform/SettingsFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/DiskFiles.h"

namespace plat {

std::string SettingsFolderFor(bool portable, const char* xdgDataHome, const char* home) {
  if (portable) return {};
  std::string data;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else if (home != nullptr && home[0] != '\0') {
    data = std::string(home) + "/.local/share";
  } else {
    return {};   // nowhere else to go: stay beside the program
  }
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  return data + "/tarvelo/";
}

std::string ChooseSettingsFolder(const std::string& programFolder) {
  // The records are replaced by renaming a new file over the old one, so it is the
  // folder, not the file, that must be writable. An installed copy is marked as one:
  // run by the one user who may write its folder (root), it still keeps his records
  // with him instead of among the system's files.
  const bool portable = ::access(programFolder.c_str(), W_OK | X_OK) == 0 &&
                        !DiskFileExists(programFolder + kInstalledMark);
  std::string folder = SettingsFolderFor(portable, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);   // a failure shows when saving
  }
  return folder;
}

}  // namespace plat
