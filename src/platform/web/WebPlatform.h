// The platform of the game in a web page.
//
// The game is compiled to WebAssembly with its nested waiting loops intact: Sleep,
// WaitForEvents and the modal dialogs suspend the game's whole call stack and hand
// control back to the browser (ASYNCIFY) until their time is up or the player has
// answered. The page (page/page.js, the object `TV`) owns everything of the browser:
// it queues the player's mouse and keys and the sockets' events, and the game takes
// them from that queue inside DoEvents and WaitForEvents, exactly where the desktop
// program handles its window events, so handlers still run only at the game's own
// yield points.
//
// - Canvas: the 640 x 480 picture, with the canvas Back at (21, 26), scaled by a whole
//   number to fit the page and drawn nearest-neighbour.
// - TEX_Chat: an HTML text input with a list, laid over the canvas, so that the
//   player's own input method works in it.
// - Message boxes and the popup menu: HTML elements in the game's colours; the game
//   waits for the answer as it would for a modal window.
// - Glyphs: the page's own copy of IPAGothic, drawn by the browser and cut to a mask.
// - Sound: Web Audio; the two tunes come as Ogg files rendered when the game is built.
// - Files: the pictures, sounds and help pages are served beside the page; TAV.ini is
//   kept in the browser's local storage, byte for byte as on the desktop.
// - Network: a WebSocket to the relay's /play, carrying the same line bytes as TCP.
//   A page cannot listen, so hosting is not available.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace plat {

class WebConnection;

class WebPlatform : public Platform {
 public:
  WebPlatform();
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  void Sleep(int ms) override;
  void DoEvents() override;
  void WaitForEvents(int maxMs) override;
  std::int64_t NowMs() override;
  int StartTimer(int intervalMs, std::function<void()> callback) override;
  void StopTimer(int id) override;

  void SetInputHandlers(InputHandlers handlers) override { handlers_ = std::move(handlers); }
  void PresentFrame(const Surface& frame, int x, int y, int w, int h) override;
  void ShowMainWindow() override;
  void MainWindowPosition(int& left, int& top) override;
  void SetFullScreen(bool on) override;
  void BeginWindowDrag() override {}             // the page does not move
  void SetCursorOnCanvas(int, int) override {}   // a page may not move the pointer
  void CloseMainWindow() override;
  // The picture's size in the page: 1 to 3 times, or 0 for the largest that fits; full
  // screen's smooth fill. The browser remembers both.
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
  std::vector<std::string> ChatItems() override { return chatItems_; }

  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  int PopupMenu(const std::vector<MenuItem>& items) override;
  void SetClipboardText(const std::string& text) override;

  // The page's IPAGothic at 15 pixels, cut to a mask at half coverage, then made bold
  // by a one-pixel double to the right as on the desktop.
  void RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) override;

  void PlayWav(const std::string& path) override;
  bool MusicOpen(const std::string& path) override;
  void MusicPlay() override;
  void MusicStop() override;
  void MusicClose() override;

  std::string ProgramFolder() override { return "/game/"; }
  bool FileExists(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  bool LoadPicture(const std::string& path, Surface& out) override;
  bool OpenDocument(const std::string& pathOrAddress) override;   // a new tab; false when the browser blocks it
  std::string TodayText() override;
  std::uint64_t SecondsSinceMidnight() override;

  bool HostingAvailable() override { return false; }
  std::unique_ptr<TcpConnection> NewClient() override;
  std::unique_ptr<TcpListener> NewListener() override;
  std::string LocalIp() override { return "127.0.0.1"; }
  std::string LocalHostName() override { return "browser"; }
  std::unique_ptr<ServerWindow> NewServerWindow() override;

  void Quit() override;
  bool QuitRequested() const override { return quit_; }

  // Connections register themselves so that their queued events find them.
  void AddConnection(int id, WebConnection* c) { connections_[id] = c; }
  void RemoveConnection(int id) { connections_.erase(id); }

 private:
  struct Timer {
    int intervalMs;
    std::int64_t due;
    std::function<void()> callback;
  };

  // Runs every queued event and every timer that is due; true when anything ran.
  bool Dispatch();
  bool DispatchOne();
  bool RunDueTimers();
  std::int64_t NextTimerDue() const;

  InputHandlers handlers_;
  std::map<int, Timer> timers_;
  int nextTimerId_ = 1;
  std::map<int, WebConnection*> connections_;
  std::vector<std::string> chatItems_;
  std::int64_t lastYieldMs_ = 0;
  bool quit_ = false;
};

}  // namespace plat
