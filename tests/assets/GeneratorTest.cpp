// The generators give the same bytes on every run, so a rebuild never changes the
// game's pictures, sounds or tunes behind anyone's back.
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
  // Runs a generator twice into two fresh folders and compares what it wrote.
  void ExpectSameTwice(const std::string& tool, const std::string& extra) {
    const std::string exe = std::string(TARVELO_TOOLS_DIR) + "/" + tool;
    ASSERT_TRUE(fs::exists(exe)) << exe;
    std::map<std::string, std::string> runs[2];
    for (int k = 0; k < 2; ++k) {
      const fs::path out = root_ / (tool + std::to_string(k));
      const std::string cmd = "QT_QPA_PLATFORM=offscreen \"" + exe + "\" \"" + out.string() + "\"" + extra + " >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      runs[k] = FilesIn(out);
    }
    ASSERT_FALSE(runs[0].empty()) << tool << " wrote nothing";
    ASSERT_EQ(runs[0].size(), runs[1].size()) << tool;
    for (const auto& [name, bytes] : runs[0]) EXPECT_TRUE(runs[1][name] == bytes) << tool << ": " << name << " differs";
  }
  fs::path root_;
};

TEST_F(Generators, SheetsComeOutTheSameEveryRun) { ExpectSameTwice("tarvelo_artgen", ""); }

TEST_F(Generators, EffectsComeOutTheSameEveryRun) { ExpectSameTwice("tarvelo_soundgen", " --effects-only"); }

TEST_F(Generators, TunesComeOutTheSameEveryRun) { ExpectSameTwice("tarvelo_tunegen", ""); }

}  // namespace
