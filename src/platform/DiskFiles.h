// File services both back ends share: the program's files live on the ordinary
// file system, and TAV.ini is replaced in one step so that a crash or a full disk
// never leaves half a records file behind.
#pragma once

#include <string>

namespace plat {

// True when path names a regular file whose name does not start with '.'
// (a hidden file is not found, as the game's directory lookup never lists one).
bool DiskFileExists(const std::string& path);
// Reads the whole file; false (and bytes cleared) when it cannot be read.
bool DiskReadFile(const std::string& path, std::string& bytes);
// Writes bytes to a temporary file in the same folder, flushes it to the disk and
// renames it over path. On any failure the old file is left as it was, the
// temporary file is removed and false is returned.
bool DiskWriteFileAtomic(const std::string& path, const std::string& bytes);
// The folder of the running executable, ending in '/' ("./" when it cannot be found).
std::string ExecutableFolder();

}  // namespace plat
