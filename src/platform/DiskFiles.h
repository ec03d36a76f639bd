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
// renames it over path. When path is a symbolic link, its target is replaced that
// way instead (in the target's folder), so the link stays. On any failure the old
// file is left as it was, the temporary file is removed and false is returned.
bool DiskWriteFileAtomic(const std::string& path, const std::string& bytes);
// Removes the temporary files that saves of path killed half-way left behind (beside
// path, and beside a link's target), those last changed at least olderThanSeconds ago.
void DiskRemoveStaleTemporaries(const std::string& path, int olderThanSeconds);
// A save takes a moment; a temporary file a minute old belongs to no save any more.
inline constexpr int kStaleTemporarySeconds = 60;
// The file a path finally names once every symbolic link on its last part is
// followed (the path itself when it is no link; a dangling link's missing target).
std::string ResolveFileLinks(const std::string& path);
// The folder of the running executable, ending in '/' ("./" when it cannot be found).
std::string ExecutableFolder();

}  // namespace plat
