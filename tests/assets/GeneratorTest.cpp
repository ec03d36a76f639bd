// The generators give the same bytes on every run, so a rebuild never changes the
// game's pictures, sounds or tunes behind anyone's back: a fresh run must reproduce
// exactly what the build laid out in the runnable folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream f(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  return out;
}

class Generators : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tarvelo-gen-" + std::to_string(getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Runs a generator into a fresh folder and compares every file it wrote with the
  // file of that name in the runnable folder.
  void ExpectSameAsShipped(const std::string& tool, const std::string& extra, const std::string& shipped) {
    const std::string exe = std::string(TARVELO_TOOLS_DIR) + "/" + tool;
    ASSERT_TRUE(fs::exists(exe)) << exe;
    const fs::path out = root_ / tool;
    const std::string cmd = "QT_QPA_PLATFORM=offscreen \"" + exe + "\" \"" + out.string() + "\"" + extra + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::map<std::string, std::string> fresh = FilesIn(out);
    ASSERT_FALSE(fresh.empty()) << tool << " wrote nothing";
    const std::map<std::string, std::string> built = FilesIn(fs::path(TARVELO_GAME_DIR) / shipped);
    for (const auto& [name, bytes] : fresh) {
      const auto it = built.find(name);
      ASSERT_NE(it, built.end()) << name << " is missing from " << shipped;
      EXPECT_TRUE(it->second == bytes) << tool << ": " << name << " differs from the shipped file";
    }
  }
  fs::path root_;
};

TEST_F(Generators, SheetsComeOutTheSameEveryRun) { ExpectSameAsShipped("tarvelo_artgen", "", "sheets"); }

TEST_F(Generators, EffectsComeOutTheSameEveryRun) {
  ExpectSameAsShipped("tarvelo_soundgen", " --effects-only", "Tav_Wave");
}

TEST_F(Generators, TunesComeOutTheSameEveryRun) { ExpectSameAsShipped("tarvelo_tunegen", "", "tav_midi"); }

}  // namespace
