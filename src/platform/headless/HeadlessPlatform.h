// The platform without a screen, a sound card or a wall clock.
//
// Tests, benchmarks and tools run the game on this back end. The game cannot tell
// it from the real one, but here:
// - the clock is virtual: NowMs starts at 0, Sleep moves it on at once, and a
//   WaitForEvents that finds nothing to do jumps to the next due timer or input
//   (or by its limit), so whole games take milliseconds. With Clock::Real, Sleep
//   really sleeps and WaitForEvents really blocks (the relay daemon uses that).
//   Clock::RealWaits is between the two: Sleep moves the clock on at once, so the
//   game's fixed pauses take no time, but WaitForEvents really blocks, so a wait for
//   another process (a relay's bound, a player who is late) lasts as long as it does;
// - input is scripted: mouse moves and presses, keys and chat keys are queued and
//   handed to the game's InputHandlers from inside DoEvents/WaitForEvents, a few
//   per call, in order; an idle hook runs whenever WaitForEvents finds nothing to
//   do, so a test can act like a player who looks at the screen first;
// - message boxes and popup menus are answered from queues (default: OK, and no
//   menu item) and every one shown is recorded;
// - sounds and tunes are recorded with the virtual time instead of played;
// - the chat box, the window flags and the server window live in memory;
// - files and sockets are real: TCP on loopback, the program folder settable.
//
// Glyphs come out as a fixed pattern instead of a font (see RasterizeGlyph).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/HeadlessServerWindow.h"

namespace plat {

namespace headless {
class SocketHub;
}

// Thrown when the virtual clock would pass a deadline a test has set: a game that
// waits for something that never comes ends the test instead of running forever.
class HeadlessTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeadlessPlatform : public Platform {
 public:
  enum class Clock { Virtual, Real, RealWaits };
  explicit HeadlessPlatform(Clock clock = Clock::Virtual);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // ---- Platform ------------------------------------------------------------------------------
  void Sleep(int ms) override;
  void DoEvents() override;
  void WaitForEvents(int maxMs) override;
  std::int64_t NowMs() override;
  int StartTimer(int intervalMs, std::function<void()> callback) override;
  void StopTimer(int id) override;

  void SetInputHandlers(InputHandlers handlers) override { handlers_ = std::move(handlers); }
  void PresentFrame(const Surface& frame, int x, int y, int w, int h) override;
  void ShowMainWindow() override { windowShown_ = true; }
  void MainWindowPosition(int& left, int& top) override;
  void SetFullScreen(bool on) override { fullScreen_ = on; }
  void BeginWindowDrag() override { ++windowDrags_; }
  void SetCursorOnCanvas(int x, int y) override;
  void CloseMainWindow() override;
  void SetWindowSize(int size) override { windowSize_ = size; }
  int WindowSize() override { return windowSize_; }
  int LargestWindowSize() override { return largestWindowSize_; }
  void SetSmoothFill(bool on) override { smoothFill_ = on; }
  bool SmoothFill() override { return smoothFill_; }

  void ChatSetGeometry(int left, int top, int width, int fontSize) override;
  void ChatSetVisible(bool visible) override { chat_.visible = visible; }
  void ChatSetEnabled(bool enabled) override { chat_.enabled = enabled; }
  void ChatFocus() override { chat_.focused = true; }
  void ChatSetText(const std::string& text) override { chat_.text = text; }
  std::string ChatText() override { return chat_.text; }
  void ChatClearList() override { chat_.items.clear(); }
  void ChatAddItem(const std::string& text) override;
  std::vector<std::string> ChatItems() override { return chat_.items; }

  MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  int PopupMenu(const std::vector<MenuItem>& items) override;
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }

  // Not a font: a space (U+0020) and an ideographic space (U+3000) are blank; every
  // other character is the outline of the square (1,1)-(14,14) with, inside it, the
  // low 16 bits of the code point as a 4 x 4 grid of 3 x 3 blocks from (2,2), bit 0
  // top-left, row by row. White (0xFFFFFF) on black.
  void RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) override;

  void PlayWav(const std::string& path) override;
  bool MusicOpen(const std::string& path) override;
  void MusicPlay() override;
  void MusicStop() override;
  void MusicClose() override;

  std::string ProgramFolder() override { return programFolder_; }
  bool FileExists(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void RemoveStaleTemporaries(const std::string& path) override;
  bool LoadPicture(const std::string& path, Surface& out) override;
  bool OpenDocument(const std::string& pathOrAddress) override {
    opened_.push_back(pathOrAddress);
    return documentOpener_;
  }
  std::string TodayText() override { return today_; }
  std::uint64_t SecondsSinceMidnight() override { return secondsSinceMidnight_; }

  bool HostingAvailable() override { return hostingAvailable_; }
  std::unique_ptr<TcpConnection> NewClient() override;
  std::unique_ptr<TcpListener> NewListener() override;
  std::string LocalIp() override { return localIp_; }
  std::string LocalHostName() override { return localHostName_; }
  std::unique_ptr<ServerWindow> NewServerWindow() override;

  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }

  // ---- Test controls -------------------------------------------------------------------------

  // Pictures: the platform reads none by itself, so the relay and the tools carry no image
  // library. Tests and benchmarks that draw the real sheets hand it the picture reader
  // (plat::LoadPictureFile); without one every picture is missing and its sheet stays black.
  using PictureReader = bool (*)(const std::string& path, Surface& out);
  void SetPictureReader(PictureReader reader) { pictureReader_ = reader; }

  // Forgets what a test left behind: queued input and answers, hooks, records, timers,
  // the chat box, the window flags, the quit flag and the settings below; the virtual
  // clock restarts at 0. The input handlers, the program folder and the sockets and
  // server windows (owned by the game) stay.
  void Reset();
  // Plays a copy that cannot host, as the game in a web page is (Reset: it can).
  void SetHostingAvailable(bool available) { hostingAvailable_ = available; }

  // Clock. A deadline (virtual ms, 0 for none) makes Sleep and WaitForEvents throw
  // HeadlessTimeout instead of moving the clock past it.
  void SetDeadlineMs(std::int64_t ms) { deadlineMs_ = ms; }
  // With sockets open, a WaitForEvents on the virtual clock first really waits up to
  // this long for them (peers in other processes need real time to answer).
  void SetSocketGraceMs(int ms) { socketGraceMs_ = ms < 0 ? 0 : ms; }
  // Largest number of bytes one socket data event carries.
  void SetSocketReadChunk(std::size_t bytes);
  // A peer's close is raised a couple of event passes after the connection already
  // reports that it is no longer connected, as the desktop's sockets raise it.
  void SetLateCloseEvents(bool on);

  // Input, delivered in order; an input is not delivered before its time atMs.
  struct Input {
    enum class Kind { CanvasMove, CanvasDown, WindowDown, Key, ChatKey, WindowClose };
    Kind kind = Kind::CanvasMove;
    int button = 0, shift = 0, x = 0, y = 0;
    int key = 0;
    std::string typed;  // ChatKey: the character it enters into the box when not swallowed
    std::int64_t atMs = 0;
  };
  void QueueInput(Input input) { inputs_.push_back(std::move(input)); }
  void QueueCanvasMove(int button, int shift, int x, int y);
  void QueueCanvasDown(int button, int shift, int x, int y);
  void QueueWindowDown(int button, int shift, int x, int y);
  // A key while the chat box does not have the focus: windowKeyDown only.
  void QueueKey(int keyCode);
  // A key in the chat box: windowKeyDown sees it first, then chatKeyDown. A key the
  // handler does not swallow (code left non-zero) acts on the box: Backspace (8)
  // deletes the last character. Keys reach the box only while it is visible and
  // enabled; otherwise they go to the window alone.
  void QueueChatKey(int keyCode, int shift = 0);
  // Types text into the chat box, one chat key per character (letters report their
  // capital's code, other characters their own code below 128, else 229), each
  // entering its character unless swallowed; a '\r' or '\n' is the Enter key (13).
  void QueueChatTyping(const std::string& utf8);
  void QueueWindowClose();
  std::size_t PendingInputs() const { return inputs_.size(); }
  void SetInputsPerCall(int n) { inputsPerCall_ = n < 1 ? 1 : n; }
  // Runs when WaitForEvents finds nothing pending (never nested inside itself).
  std::function<void()> onIdle;

  // Modal dialogs.
  struct ShownBox {
    std::string text, title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    std::int64_t atMs = 0;
  };
  struct ShownMenu {
    std::vector<MenuItem> items;
    std::int64_t atMs = 0;
  };
  void QueueMessageBoxAnswer(MsgResult answer) { boxAnswers_.push_back(answer); }
  // The id is returned only when it names a visible, enabled item of the menu shown;
  // otherwise the menu is dismissed (-1), as a player cannot pick what is not there.
  void QueuePopupAnswer(int id) { menuAnswers_.push_back(MenuAnswer{id, {}}); }
  // Picks the first visible, enabled item with this caption (-1 when there is none).
  void QueuePopupCaption(const std::string& caption) { menuAnswers_.push_back(MenuAnswer{-1, caption}); }
  // Runs when a box or menu is shown (already recorded), before its answer is taken.
  std::function<void()> onModal;
  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  const std::vector<ShownMenu>& Menus() const { return menus_; }

  // Sounds and tunes.
  enum class SoundKind { Wav, MusicOpen, MusicPlay, MusicStop, MusicClose };
  struct SoundEvent {
    std::int64_t atMs = 0;
    SoundKind kind = SoundKind::Wav;
    std::string path;  // for the tune events, the tune open at the time ("" if none)
  };
  const std::vector<SoundEvent>& Sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }

  // Window and screen.
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  int Presents() const { return presents_; }
  // The virtual time of every present while kept (off after Reset).
  void KeepPresentTimes(bool on) { keepPresentTimes_ = on; }
  const std::vector<std::int64_t>& PresentTimes() const { return presentTimes_; }
  // A present takes this long on the virtual clock, as drawing to a real screen does.
  void SetPresentCostMs(int ms) { presentCostMs_ = ms; }
  Rect LastPresent() const { return lastPresent_; }
  // The frame last handed to PresentFrame (the game keeps it alive), or null.
  const Surface* LastFrame() const { return lastFrame_; }
  bool MainWindowShown() const { return windowShown_; }
  bool MainWindowClosed() const { return windowClosed_; }
  bool FullScreen() const { return fullScreen_; }
  int WindowDrags() const { return windowDrags_; }
  void SetMainWindowPosition(int left, int top);
  // What the largest-that-fits window size is on the pretended screen (1 by default).
  void SetLargestWindowSize(int size) { largestWindowSize_ = size; }
  struct CursorPlace {
    bool set = false;
    int x = 0, y = 0;
  };
  CursorPlace Cursor() const { return cursor_; }
  const std::string& Clipboard() const { return clipboard_; }

  struct ChatBox {
    int left = 0, top = 0, width = 0, fontSize = 9;
    bool visible = false, enabled = true, focused = false;
    std::string text;
    std::vector<std::string> items;
  };
  const ChatBox& ChatBoxState() const { return chat_; }

  // Files, shell, network names.
  void SetProgramFolder(std::string folder);  // a '/' is appended when missing
  const std::vector<std::string>& OpenedDocuments() const { return opened_; }
  // Whether the pretended desktop has a program that opens documents (yes by default).
  void SetDocumentOpener(bool present) { documentOpener_ = present; }
  void SetToday(std::string text) { today_ = std::move(text); }
  void SetSecondsSinceMidnight(std::uint64_t s) { secondsSinceMidnight_ = s; }
  void SetLocalIp(std::string ip) { localIp_ = std::move(ip); }
  void SetLocalHostName(std::string name) { localHostName_ = std::move(name); }
  // The newest server window that still exists, or null.
  HeadlessServerWindow* OpenServerWindow() const;

 private:
  struct Timer {
    int intervalMs = 0;
    std::int64_t dueMs = 0;
    std::function<void()> callback;
  };
  struct MenuAnswer {
    int id = -1;
    std::string caption;
  };

  int RunPending();
  int RunDueTimers();
  int DeliverInputs();
  void DeliverInput(Input& in);
  bool SomethingDue();
  std::optional<std::int64_t> NextDueMs() const;
  void AdvanceTo(std::int64_t ms);
  std::int64_t RealNowMs() const;

  Clock clock_;
  std::int64_t virtualNow_ = 0;
  std::int64_t realStart_ = 0;
  std::int64_t skippedMs_ = 0;   // Clock::RealWaits: the time Sleep moved the clock on
  std::int64_t deadlineMs_ = 0;
  int socketGraceMs_ = 10;
  std::shared_ptr<headless::SocketHub> hub_;

  std::map<int, Timer> timers_;
  int nextTimerId_ = 1;

  InputHandlers handlers_;
  std::deque<Input> inputs_;
  int inputsPerCall_ = 4;
  bool inIdle_ = false;

  std::deque<MsgResult> boxAnswers_;
  std::deque<MenuAnswer> menuAnswers_;
  std::vector<ShownBox> boxes_;
  std::vector<ShownMenu> menus_;

  std::vector<SoundEvent> sounds_;
  std::string tune_;

  int presents_ = 0;
  std::vector<std::int64_t> presentTimes_;
  bool keepPresentTimes_ = false;
  int presentCostMs_ = 0;
  Rect lastPresent_;
  const Surface* lastFrame_ = nullptr;
  bool windowShown_ = false, windowClosed_ = false, fullScreen_ = false;
  int windowDrags_ = 0;
  int windowSize_ = 0, largestWindowSize_ = 1;
  bool smoothFill_ = false;
  int windowLeft_ = 192, windowTop_ = 144;  // centred on a 1024 x 768 screen
  CursorPlace cursor_;
  std::string clipboard_;
  ChatBox chat_;

  std::string programFolder_;
  std::vector<std::string> opened_;
  bool documentOpener_ = true;
  std::string today_ = "2000/01/01";
  std::uint64_t secondsSinceMidnight_ = 0;
  std::string localIp_ = "127.0.0.1";
  bool hostingAvailable_ = true;
  std::string localHostName_ = "localhost";
  std::shared_ptr<std::vector<HeadlessServerWindow*>> serverWindows_;

  bool quit_ = false;
  PictureReader pictureReader_ = nullptr;
};

}  // namespace plat
