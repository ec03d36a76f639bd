// The platform the real program runs on: Qt Widgets for the window, the dialogs,
// the menu and the combo box, Qt Network for TCP, SDL2_mixer for sound.
#pragma once

#include <map>
#include <memory>

#include "platform/Platform.h"

class QElapsedTimer;
class QTimer;
class QFont;

namespace plat {

class GameWindow;
class QtAudio;

class QtPlatform : public Platform {
 public:
  // Needs a QApplication; builds the (hidden) main window at once. NowMs counts from
  // the moment `clock` was started (the program's start).
  explicit QtPlatform(const QElapsedTimer& clock);
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  void Sleep(int ms) override;
  void DoEvents() override;
  void WaitForEvents(int maxMs) override;
  std::int64_t NowMs() override;
  int StartTimer(int intervalMs, std::function<void()> callback) override;
  void StopTimer(int id) override;

  void SetInputHandlers(InputHandlers handlers) override;
  void PresentFrame(const Surface& frame, int x, int y, int w, int h) override;
  void ShowMainWindow() override;
  void MainWindowPosition(int& left, int& top) override;
  void SetFullScreen(bool on) override;
  void BeginWindowDrag() override;
  void SetCursorOnCanvas(int x, int y) override;
  void CloseMainWindow() override;
  void SetWindowSize(int size) override;
  int WindowSize() override;
  int LargestWindowSize() override;
  void SetSmoothFill(bool on) override;
  bool SmoothFill() override;

  void ChatSetGeometry(int left, int top, int width, int fontSize) override;
  void ChatSetVisible(bool visible) override;
  void ChatSetEnabled(bool enabled) override;
  void ChatFocus() override;
  void ChatSetText(const std::string& text) override;
  std::string ChatText() override;
  void ChatClearList() override;
  void ChatAddItem(const std::string& text) override;
  std::vector<std::string> ChatItems() override;

  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  int PopupMenu(const std::vector<MenuItem>& items) override;
  void SetClipboardText(const std::string& text) override;

  // IPAGothic, 15 pixels, made bold one pixel to the right, without smoothing (the
  // glyph is a mask), white on black, the character cell's top-left corner at (0, 0).
  void RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) override;

  void PlayWav(const std::string& path) override;
  bool MusicOpen(const std::string& path) override;
  void MusicPlay() override;
  void MusicStop() override;
  void MusicClose() override;

  std::string ProgramFolder() override;
  std::string SettingsFolder() override;
  bool FileExists(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void RemoveStaleTemporaries(const std::string& path) override;
  bool LoadPicture(const std::string& path, Surface& out) override;
  bool OpenDocument(const std::string& pathOrAddress) override;
  std::string TodayText() override;
  std::uint64_t SecondsSinceMidnight() override;

  std::unique_ptr<TcpConnection> NewClient() override;
  std::unique_ptr<TcpListener> NewListener() override;
  std::string LocalIp() override;
  std::string LocalHostName() override;
  std::unique_ptr<ServerWindow> NewServerWindow() override;

  void Quit() override;
  bool QuitRequested() const override { return quit_; }

 private:
  // The window choice lives in a small file of its own beside TAV.ini.
  void LoadWindowChoice();
  void SaveWindowChoice();

  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<QtAudio> audio_;
  std::unique_ptr<QElapsedTimer> clock_;
  std::int64_t startOffsetMs_ = 0;   // how long the program had run before clock_ started
  std::unique_ptr<QFont> glyphFont_;
  std::map<int, QTimer*> timers_;
  int nextTimerId_ = 1;
  bool quit_ = false;
};

}  // namespace plat
