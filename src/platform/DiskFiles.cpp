#include "platform/DiskFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace plat {

namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A save writes a hidden temporary file beside the file, named after it with six
// characters of mkostemp's choosing, and renames it over the file.
std::string TemporaryPattern(const std::string& path) { return FolderOf(path) + "." + NameOf(path) + ".XXXXXX"; }

bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

void RemoveStaleIn(const std::string& folder, const std::string& name, int olderThanSeconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (!IsTemporaryOf(entry, name)) continue;
    const std::string full = folder + entry;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Another copy of the game may be saving right now: its file is younger than this.
    if (now - st.st_mtime < olderThanSeconds) continue;
    ::unlink(full.c_str());
  }
  ::closedir(dir);
}

bool WriteAtomicAt(const std::string& path, const std::string& bytes) {
  std::string folder = FolderOf(path);
  std::string tmpl = TemporaryPattern(path);
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  std::string tmp(name.data());
  // Keep the permissions an ordinary new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself last across a power cut.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

bool DiskFileExists(const std::string& path) {
  if (path.empty()) return false;
  std::string name = NameOf(path);
  if (name.empty() || name[0] == '.') return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DiskReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string ResolveFileLinks(const std::string& path) {
  std::string at = path;
  // A chain of links ends within a few steps; a loop of them is left as it stands.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return at;
    std::string next(target.data(), static_cast<size_t>(n));
    at = next.front() == '/' ? next : FolderOf(at) + next;
  }
  return path;
}

bool DiskWriteFileAtomic(const std::string& path, const std::string& bytes) {
  if (path.empty() || NameOf(path).empty()) return false;
  // A records file that is a link to one kept elsewhere stays a link: the new file
  // replaces the link's target, in the target's own folder.
  return WriteAtomicAt(ResolveFileLinks(path), bytes);
}

void DiskRemoveStaleTemporaries(const std::string& path, int olderThanSeconds) {
  if (path.empty() || NameOf(path).empty()) return;
  RemoveStaleIn(FolderOf(path), NameOf(path), olderThanSeconds);
  const std::string target = ResolveFileLinks(path);
  if (target != path && !NameOf(target).empty()) RemoveStaleIn(FolderOf(target), NameOf(target), olderThanSeconds);
}

std::string ExecutableFolder() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "./";
  std::string exe(buf, static_cast<size_t>(n));
  return FolderOf(exe);
}

}  // namespace plat
