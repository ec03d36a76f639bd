// Scripted message boxes and popup menus, and the file services the records file
// relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Headless.h"

namespace {

using plat::MenuItem;
using plat::MsgButtons;
using plat::MsgIcon;
using plat::MsgResult;

// Two Cancel answers are queued for three boxes. The OK-Cancel box takes the first, and the
// OK-only box takes the second but still returns Ok. The last box finds the script empty and gets
// Ok.
TEST(HeadlessDialogs, BoxesAreAnsweredFromTheScriptAndRecorded) {
  HP().QueueMessageBoxAnswer(MsgResult::Cancel);
  HP().QueueMessageBoxAnswer(MsgResult::Cancel);
  int shownWhenHookRan = 0;
  // The hook reads how many boxes have been recorded. Expecting 1 means each box is recorded
  // before onModal runs.
  HP().onModal = [&] { shownWhenHookRan = static_cast<int>(HP().Boxes().size()); };
  // Advances the headless clock so the first box is stamped with atMs of 40.
  HP().Sleep(40);
  EXPECT_EQ(HP().MessageBox("一行目", "題", MsgIcon::Warning, MsgButtons::OkCancel), MsgResult::Cancel);
  EXPECT_EQ(shownWhenHookRan, 1);
  // An OK-only box cannot be cancelled; the scripted answer is used up all the same.
  EXPECT_EQ(HP().MessageBox("b", "t", MsgIcon::Information, MsgButtons::Ok), MsgResult::Ok);
  EXPECT_EQ(HP().MessageBox("c", "t", MsgIcon::None, MsgButtons::OkCancel), MsgResult::Ok);  // script empty
  ASSERT_EQ(HP().Boxes().size(), 3u);
  const auto& first = HP().Boxes()[0];
  EXPECT_EQ(first.text, "一行目");
  EXPECT_EQ(first.title, "題");
  EXPECT_EQ(first.icon, MsgIcon::Warning);
  EXPECT_EQ(first.buttons, MsgButtons::OkCancel);
  EXPECT_EQ(first.atMs, 40);
}

// A true checked flag makes the item both checkable and checked; otherwise it is neither.
MenuItem Item(int id, const char* caption, bool checked = false) {
  MenuItem m;
  m.id = id;
  m.caption = caption;
  m.checkable = checked;
  m.checked = checked;
  return m;
}

// Separators and submenu parents carry id 0. Submenu item 60 is disabled and item 70 is invisible,
// so neither can be picked. The sound entry sits at index 2.
std::vector<MenuItem> SampleMenu() {
  MenuItem sound = Item(0, "サウンド");
  sound.submenu = {Item(20, "MIDI", true), Item(21, "WAVE")};
  MenuItem ip = Item(0, "IP");
  ip.submenu = {Item(60, "IP詳細"), Item(61, "Penrosoft")};
  ip.submenu[0].enabled = false;
  MenuItem hidden = Item(70, "隠し");
  hidden.visible = false;
  return {Item(1, "始めの画面"), Item(0, "-"), sound, ip, hidden, Item(10, "終了")};
}

TEST(HeadlessDialogs, PopupAnswersOnlyWhatAPlayerCouldPick) {
  struct Case {
    const char* name;
    int id;
    const char* caption;
    int expected;
  } cases[] = {
      {"top-level id", 10, nullptr, 10},
      {"id inside a submenu", 21, nullptr, 21},
      {"caption inside a submenu", 0, "Penrosoft", 61},
      {"disabled item", 60, nullptr, -1},
      {"disabled item by caption", 0, "IP詳細", -1},
      {"invisible item", 70, nullptr, -1},
      {"unknown id", 99, nullptr, -1},
      {"a submenu itself", 0, "サウンド", -1},
  };
  auto menu = SampleMenu();
  for (const auto& c : cases) {
    // A null caption means the case answers by id; otherwise it answers by caption.
    if (c.caption)
      HP().QueuePopupCaption(c.caption);
    else
      HP().QueuePopupAnswer(c.id);
    EXPECT_EQ(HP().PopupMenu(menu), c.expected) << c.name;
  }
  EXPECT_EQ(HP().PopupMenu(menu), -1);  // nothing scripted: dismissed
  // Every PopupMenu call is recorded, including the last one, which was dismissed.
  ASSERT_EQ(HP().Menus().size(), std::size(cases) + 1);
  // The recorded menu keeps its submenus and their checked state.
  EXPECT_EQ(HP().Menus()[0].items[2].submenu[0].caption, "MIDI");
  EXPECT_TRUE(HP().Menus()[0].items[2].submenu[0].checked);
}

// Callers append names directly, so the folder string is expected to end in a separator.
std::string Folder() { return HP().ProgramFolder(); }

TEST(HeadlessFiles, FileExistsFindsOnlyVisibleRegularFiles) {
  std::filesystem::create_directories(Folder() + "Tav_Wave");
  std::ofstream(Folder() + "Tav_Wave/TAV_W03.wav") << "x";
  // A dot-named file exists on disk but must read as absent.
  std::ofstream(Folder() + ".hidden") << "x";
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {Folder() + "Tav_Wave/TAV_W03.wav", true},
      {Folder() + "Tav_Wave//TAV_W03.wav", true},  // a doubled separator reads as one
      {Folder() + "Tav_Wave", false},              // a folder
      {Folder() + "Tav_Wave/TAV_W04.wav", false},
      {Folder() + ".hidden", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HP().FileExists(c.path), c.exists) << c.path;
}

TEST(HeadlessFiles, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string path = Folder() + "TAV.ini";
  // The long first content shows the later short write replaces the file whole, with no leftover
  // tail.
  std::string big(200000, 'a');
  ASSERT_TRUE(HP().WriteFileAtomic(path, big));
  ASSERT_TRUE(HP().WriteFileAtomic(path, "short\r\n"));
  std::string back;
  ASSERT_TRUE(HP().ReadFile(path, back));
  EXPECT_EQ(back, "short\r\n");
  // A count of 1 holds only if this test's folder starts empty and no temporary file remains next
  // to TAV.ini.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(Folder())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(HeadlessFiles, FailedWriteKeepsTheOldFileAndSaysSo) {
  std::string path = Folder() + "TAV.ini";
  ASSERT_TRUE(HP().WriteFileAtomic(path, "old"));
  // The target folder does not exist, so the write must fail.
  EXPECT_FALSE(HP().WriteFileAtomic(Folder() + "missing/TAV.ini", "new"));
  if (::geteuid() != 0) {  // root writes into a read-only folder anyway
    ::chmod(Folder().c_str(), 0555);
    EXPECT_FALSE(HP().WriteFileAtomic(path, "new"));
    ::chmod(Folder().c_str(), 0755);
  }
  std::string back;
  ASSERT_TRUE(HP().ReadFile(path, back));
  EXPECT_EQ(back, "old");
  // Because back held "old" before this call, the failed read is expected to clear it.
  EXPECT_FALSE(HP().ReadFile(Folder() + "nothing.txt", back));
  EXPECT_EQ(back, "");
}

}  // namespace
