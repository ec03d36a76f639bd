/*
 * Runs the game's platform calls against an in-process clock, a queue of scripted inputs and
 * in-memory records. Each pass of RunPending handles socket events first, then due timers, then a
 * few due inputs. WaitForEvents runs that pass, falls back to the idle hook, and only then moves
 * time: it really blocks on the real clocks, and jumps on the virtual one. Dialogs, sounds,
 * presents and chat edits are appended to vectors the test reads back. Files go straight to the
 * disk helpers, and sockets go through a shared SocketHub.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/DiskFiles.h"
#include "platform/Surface.h"
#include "platform/headless/HeadlessSockets.h"

namespace plat {

namespace {

// Splits UTF-8 text into its characters (each kept as its own UTF-8 bytes).
std::vector<std::string> SplitCharacters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Byte length from the UTF-8 lead byte; a stray continuation or invalid byte becomes a
    // one-byte character. The length is clamped so a sequence cut short at the end stays in range.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    len = std::min(len, s.size() - i);
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

void DropLastCharacter(std::string& s) {
  if (s.empty()) return;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

// The key code a character reports, as the window system numbers its keys.
int KeyCodeOf(const std::string& ch) {
  // Multi-byte characters report 229; lower-case letters report their capital, so 'q' gives 81.
  if (ch.size() != 1) return 229;
  char c = ch[0];
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return static_cast<unsigned char>(c);
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, int id, const std::string* caption) {
  for (const auto& item : items) {
    // A hidden or disabled parent hides its whole submenu, and an item with a submenu is never
    // itself returned.
    if (!item.visible || !item.enabled || item.caption == "-") continue;
    if (!item.submenu.empty()) {
      if (const MenuItem* found = FindMenuItem(item.submenu, id, caption)) return found;
      continue;
    }
    // Matches by caption when one is given, otherwise by id; the first match depth-first wins.
    if (caption ? item.caption == *caption : item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Clock clock)
    : clock_(clock),
      hub_(std::make_shared<headless::SocketHub>()),
      programFolder_(ExecutableFolder()),
      serverWindows_(std::make_shared<std::vector<HeadlessServerWindow*>>()) {
  realStart_ = RealNowMs();
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::Reset() {
  virtualNow_ = 0;
  // Restarting the real origin too makes the Real and RealWaits clocks read 0 again.
  realStart_ = RealNowMs();
  skippedMs_ = 0;
  deadlineMs_ = 0;
  // clock_, nextTimerId_ and pictureReader_ are not reset, so timer ids keep counting across
  // tests.
  socketGraceMs_ = 10;
  hostingAvailable_ = true;
  hub_->SetReadChunk(65536);
  hub_->SetLateClose(false);
  timers_.clear();
  inputs_.clear();
  inputsPerCall_ = 4;
  onIdle = nullptr;
  onModal = nullptr;
  boxAnswers_.clear();
  menuAnswers_.clear();
  boxes_.clear();
  menus_.clear();
  sounds_.clear();
  tune_.clear();
  presents_ = 0;
  presentTimes_.clear();
  keepPresentTimes_ = false;
  presentCostMs_ = 0;
  lastPresent_ = {};
  lastFrame_ = nullptr;
  windowShown_ = windowClosed_ = fullScreen_ = false;
  windowDrags_ = 0;
  windowSize_ = 0;
  largestWindowSize_ = 1;
  smoothFill_ = false;
  windowLeft_ = 192;
  windowTop_ = 144;
  cursor_ = {};
  clipboard_.clear();
  chat_ = {};
  opened_.clear();
  documentOpener_ = true;
  today_ = "2000/01/01";
  secondsSinceMidnight_ = 0;
  localIp_ = "127.0.0.1";
  localHostName_ = "localhost";
  quit_ = false;
}

// ---- Clock ------------------------------------------------------------------------------------

std::int64_t HeadlessPlatform::RealNowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t HeadlessPlatform::NowMs() {
  switch (clock_) {
    case Clock::Virtual:
      return virtualNow_;
    case Clock::RealWaits:
      // RealWaits adds every skipped Sleep to elapsed real time, so the clock never runs behind
      // real time.
      return RealNowMs() - realStart_ + skippedMs_;
    default:
      return RealNowMs() - realStart_;
  }
}

void HeadlessPlatform::AdvanceTo(std::int64_t ms) {
  // The virtual clock never moves backward.
  if (ms <= virtualNow_) return;
  if (deadlineMs_ > 0 && ms > deadlineMs_) {
    // The clock is parked at the deadline before throwing, so NowMs after the catch reads the
    // deadline.
    virtualNow_ = deadlineMs_;
    throw HeadlessTimeout("the virtual clock reached the test's deadline of " + std::to_string(deadlineMs_) +
                          " ms");
  }
  virtualNow_ = ms;
}

void HeadlessPlatform::Sleep(int ms) {
  if (ms <= 0) return;
  if (clock_ == Clock::Real) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  } else if (clock_ == Clock::RealWaits) {
    skippedMs_ += ms;
  } else {
    AdvanceTo(virtualNow_ + ms);
  }
}

int HeadlessPlatform::StartTimer(int intervalMs, std::function<void()> callback) {
  int id = nextTimerId_++;
  // The first firing is one interval from now, and the interval is at least 1 ms.
  int interval = std::max(1, intervalMs);
  timers_[id] = Timer{interval, NowMs() + interval, std::move(callback)};
  return id;
}

void HeadlessPlatform::StopTimer(int id) { timers_.erase(id); }

int HeadlessPlatform::RunDueTimers() {
  std::int64_t now = NowMs();
  std::vector<std::pair<std::int64_t, int>> due;
  for (auto& [id, t] : timers_)
    if (t.dueMs <= now) due.emplace_back(t.dueMs, id);
  // Due timers are collected first and run in due-time order, so callbacks can start or stop
  // timers safely. A timer started during the pass is due at least 1 ms later, so it waits for the
  // next pass.
  std::sort(due.begin(), due.end());
  int ran = 0;
  for (auto& [when, id] : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // stopped by an earlier callback
    // A timer that fell behind ticks once and then keeps its interval from now on.
    it->second.dueMs = now + it->second.intervalMs;
    // A copy, so the callback stays alive even if it stops its own timer and erases this entry.
    auto callback = it->second.callback;
    ++ran;
    if (callback) callback();
  }
  return ran;
}

int HeadlessPlatform::RunPending() {
  int n = 0;
  // A zero-timeout poll, done only while sockets are open, gathers their events before timers and
  // inputs run.
  if (hub_->HasOpenSockets()) hub_->Poll(0);
  n += hub_->Deliver();
  n += RunDueTimers();
  n += DeliverInputs();
  return n;
}

void HeadlessPlatform::DoEvents() { RunPending(); }

std::optional<std::int64_t> HeadlessPlatform::NextDueMs() const {
  std::optional<std::int64_t> next;
  for (auto& [id, t] : timers_)
    if (!next || t.dueMs < *next) next = t.dueMs;
  // Only the front input matters, since inputs are delivered strictly in order.
  if (!inputs_.empty() && (!next || inputs_.front().atMs < *next)) next = inputs_.front().atMs;
  return next;
}

bool HeadlessPlatform::SomethingDue() {
  // Queued socket events count as due whatever the time.
  if (hub_->HasQueued()) return true;
  auto next = NextDueMs();
  return next && *next <= NowMs();
}

void HeadlessPlatform::WaitForEvents(int maxMs) {
  // When anything ran, the call returns at once and time does not move.
  if (RunPending() > 0) return;
  // inIdle_ keeps an idle hook that waits itself from re-entering, and it is cleared even when the
  // hook throws. The hook is copied so it may replace onIdle while running.
  if (onIdle && !inIdle_) {
    inIdle_ = true;
    auto idle = onIdle;
    try {
      idle();
    } catch (...) {
      inIdle_ = false;
      throw;
    }
    inIdle_ = false;
    if (SomethingDue() && RunPending() > 0) return;
  }
  // Time always moves on when nothing is pending, so a waiting loop cannot stall.
  std::int64_t limit = std::max(1, maxMs);
  std::int64_t now = NowMs();
  std::int64_t until = now + limit;
  // The wait stops at the next due timer or input, but at least 1 ms ahead. With now 1000, maxMs
  // 50 and a timer at 1020, until is 1020.
  if (auto next = NextDueMs()) until = std::min(until, std::max(*next, now + 1));

  if (clock_ != Clock::Virtual) {
    hub_->Poll(static_cast<int>(until - now));
  } else {
    // On the virtual clock with sockets open, it first waits in real time up to the grace (capped
    // by maxMs). If that brings socket activity, it is handled and the virtual clock stays put.
    if (socketGraceMs_ > 0 && hub_->HasOpenSockets() &&
        hub_->Poll(static_cast<int>(std::min<std::int64_t>(socketGraceMs_, limit)))) {
      RunPending();
      return;
    }
    // Otherwise the clock jumps straight to until, and this may throw HeadlessTimeout at a
    // deadline.
    AdvanceTo(until);
  }
  RunPending();
}

// ---- Input ------------------------------------------------------------------------------------

void HeadlessPlatform::QueueCanvasMove(int button, int shift, int x, int y) {
  // Queued with atMs 0, so due at once.
  QueueInput(Input{Input::Kind::CanvasMove, button, shift, x, y, 0, {}, 0});
}
void HeadlessPlatform::QueueCanvasDown(int button, int shift, int x, int y) {
  QueueInput(Input{Input::Kind::CanvasDown, button, shift, x, y, 0, {}, 0});
}
void HeadlessPlatform::QueueWindowDown(int button, int shift, int x, int y) {
  QueueInput(Input{Input::Kind::WindowDown, button, shift, x, y, 0, {}, 0});
}
void HeadlessPlatform::QueueKey(int keyCode) { QueueInput(Input{Input::Kind::Key, 0, 0, 0, 0, keyCode, {}, 0}); }
void HeadlessPlatform::QueueChatKey(int keyCode, int shift) {
  QueueInput(Input{Input::Kind::ChatKey, 0, shift, 0, 0, keyCode, {}, 0});
}
void HeadlessPlatform::QueueChatTyping(const std::string& utf8) {
  for (auto& ch : SplitCharacters(utf8)) {
    // "\r\n" is two characters here, so it gives two Enter keys.
    if (ch == "\r" || ch == "\n")
      QueueChatKey(13);
    else
      QueueInput(Input{Input::Kind::ChatKey, 0, 0, 0, 0, KeyCodeOf(ch), ch, 0});
  }
}
void HeadlessPlatform::QueueWindowClose() { QueueInput(Input{Input::Kind::WindowClose, 0, 0, 0, 0, 0, {}, 0}); }

int HeadlessPlatform::DeliverInputs() {
  int delivered = 0;
  // At most inputsPerCall_ per call. The first input not yet due holds back everything queued
  // behind it.
  while (delivered < inputsPerCall_ && !inputs_.empty() && inputs_.front().atMs <= NowMs()) {
    Input in = std::move(inputs_.front());
    inputs_.pop_front();
    ++delivered;
    DeliverInput(in);
  }
  return delivered;
}

void HeadlessPlatform::DeliverInput(Input& in) {
  using K = Input::Kind;
  switch (in.kind) {
    case K::CanvasMove:
      if (auto f = handlers_.canvasMouseMove) f(in.button, in.shift, in.x, in.y);
      break;
    case K::CanvasDown:
      if (auto f = handlers_.canvasMouseDown) f(in.button, in.shift, in.x, in.y);
      break;
    case K::WindowDown:
      if (auto f = handlers_.windowMouseDown) f(in.button, in.shift, in.x, in.y);
      break;
    case K::Key:
      if (auto f = handlers_.windowKeyDown) f(in.key);
      break;
    case K::ChatKey: {
      // The main window sees every key before the box does.
      if (auto f = handlers_.windowKeyDown) f(in.key);
      // A hidden or disabled box leaves the key with the window alone.
      if (!chat_.visible || !chat_.enabled) break;
      int code = in.key;
      if (auto f = handlers_.chatKeyDown) f(code, in.shift);
      if (code == 0) break;  // swallowed
      // Backspace removes one whole UTF-8 character. Other keys add only their typed text, which
      // QueueChatKey leaves empty, so Enter changes nothing.
      if (code == 8)
        DropLastCharacter(chat_.text);
      else if (!in.typed.empty())
        chat_.text += in.typed;
      break;
    }
    case K::WindowClose:
      // Set before the handler runs, so the handler already sees the window closed.
      windowClosed_ = true;
      if (auto f = handlers_.windowClosed) f();
      break;
  }
}

// ---- Window and screen ------------------------------------------------------------------------

void HeadlessPlatform::PresentFrame(const Surface& frame, int x, int y, int w, int h) {
  ++presents_;
  lastPresent_ = Rect{x, y, w, h};
  // Only the pointer is kept; the game owns the frame.
  lastFrame_ = &frame;
  // The present cost applies only on the virtual clock, before the present's time is recorded.
  if (presentCostMs_ > 0 && clock_ == Clock::Virtual) AdvanceTo(virtualNow_ + presentCostMs_);
  if (keepPresentTimes_) presentTimes_.push_back(NowMs());
}

void HeadlessPlatform::MainWindowPosition(int& left, int& top) {
  left = windowLeft_;
  top = windowTop_;
}

void HeadlessPlatform::SetMainWindowPosition(int left, int top) {
  windowLeft_ = left;
  windowTop_ = top;
}

void HeadlessPlatform::SetCursorOnCanvas(int x, int y) { cursor_ = CursorPlace{true, x, y}; }

void HeadlessPlatform::CloseMainWindow() {
  // Unlike a queued close, this does not call the windowClosed handler.
  windowShown_ = false;
  windowClosed_ = true;
}

void HeadlessPlatform::ChatSetGeometry(int left, int top, int width, int fontSize) {
  chat_.left = left;
  chat_.top = top;
  chat_.width = width;
  chat_.fontSize = fontSize;
}

void HeadlessPlatform::ChatAddItem(const std::string& text) {
  // Sorted by the bytes of the UTF-8 text (code point order); equal texts stay in
  // the order they were added.
  auto at = std::upper_bound(chat_.items.begin(), chat_.items.end(), text);
  chat_.items.insert(at, text);
}

// ---- Dialogs ----------------------------------------------------------------------------------

MsgResult HeadlessPlatform::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                       MsgButtons buttons) {
  // Recorded with its time before the hook runs, so onModal can inspect it.
  boxes_.push_back(ShownBox{text, title, icon, buttons, NowMs()});
  if (auto hook = onModal) hook();
  MsgResult answer = MsgResult::Ok;
  // With no answer queued, the box answers OK.
  if (!boxAnswers_.empty()) {
    answer = boxAnswers_.front();
    boxAnswers_.pop_front();
  }
  // A box with only OK cannot answer Cancel: closing it any way gives OK.
  return buttons == MsgButtons::Ok ? MsgResult::Ok : answer;
}

int HeadlessPlatform::PopupMenu(const std::vector<MenuItem>& items) {
  menus_.push_back(ShownMenu{items, NowMs()});
  if (auto hook = onModal) hook();
  // With no answer queued, the menu is dismissed without a search.
  if (menuAnswers_.empty()) return -1;
  MenuAnswer answer = menuAnswers_.front();
  menuAnswers_.pop_front();
  const MenuItem* item = answer.caption.empty() ? FindMenuItem(items, answer.id, nullptr)
                                                : FindMenuItem(items, 0, &answer.caption);
  return item ? item->id : -1;
}

// ---- Glyphs -----------------------------------------------------------------------------------

void HeadlessPlatform::RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) {
  // 256 = 16 x 16 pixels, all cleared to black first.
  std::fill(cell, cell + 256, 0u);
  if (ch == U' ' || ch == U'\u3000') return;
  auto set = [&](int x, int y) { cell[y * 16 + x] = 0xFFFFFFu; };
  for (int i = 1; i <= 14; ++i) {
    set(i, 1);
    set(i, 14);
    set(1, i);
    set(14, i);
  }
  for (int bit = 0; bit < 16; ++bit) {
    if (!((static_cast<std::uint32_t>(ch) >> bit) & 1u)) continue;
    // Bit b fills the 3 x 3 block at column b%4 and row b/4. 'A' (0x41) sets bits 0 and 6, giving
    // blocks at (2,2) and (8,5).
    int bx = 2 + 3 * (bit % 4), by = 2 + 3 * (bit / 4);
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) set(bx + dx, by + dy);
  }
}

// ---- Audio ------------------------------------------------------------------------------------

void HeadlessPlatform::PlayWav(const std::string& path) { sounds_.push_back({NowMs(), SoundKind::Wav, path}); }

bool HeadlessPlatform::MusicOpen(const std::string& path) {
  bool ok = FileExists(path);
  // A failed open clears the tune, so later play, stop and close events record "".
  tune_ = ok ? path : std::string();
  sounds_.push_back({NowMs(), SoundKind::MusicOpen, path});
  return ok;
}

void HeadlessPlatform::MusicPlay() { sounds_.push_back({NowMs(), SoundKind::MusicPlay, tune_}); }
void HeadlessPlatform::MusicStop() { sounds_.push_back({NowMs(), SoundKind::MusicStop, tune_}); }
void HeadlessPlatform::MusicClose() {
  sounds_.push_back({NowMs(), SoundKind::MusicClose, tune_});
  tune_.clear();
}

// ---- Files ------------------------------------------------------------------------------------

void HeadlessPlatform::SetProgramFolder(std::string folder) {
  // An empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  programFolder_ = std::move(folder);
}

bool HeadlessPlatform::FileExists(const std::string& path) { return DiskFileExists(path); }
bool HeadlessPlatform::ReadFile(const std::string& path, std::string& bytes) { return DiskReadFile(path, bytes); }
bool HeadlessPlatform::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  return DiskWriteFileAtomic(path, bytes);
}
void HeadlessPlatform::RemoveStaleTemporaries(const std::string& path) {
  DiskRemoveStaleTemporaries(path, kStaleTemporarySeconds);
}
bool HeadlessPlatform::LoadPicture(const std::string& path, Surface& out) {
  // With no reader set, every picture load fails.
  return pictureReader_ != nullptr && pictureReader_(path, out);
}

// ---- Network ----------------------------------------------------------------------------------

void HeadlessPlatform::SetSocketReadChunk(std::size_t bytes) { hub_->SetReadChunk(bytes); }
void HeadlessPlatform::SetLateCloseEvents(bool on) { hub_->SetLateClose(on); }

std::unique_ptr<TcpConnection> HeadlessPlatform::NewClient() {
  return std::make_unique<headless::PosixConnection>(hub_);
}

std::unique_ptr<TcpListener> HeadlessPlatform::NewListener() {
  return std::make_unique<headless::PosixListener>(hub_);
}

std::unique_ptr<ServerWindow> HeadlessPlatform::NewServerWindow() {
  // The removal callback holds its own share of the list, so the list outlives the platform as
  // long as a window keeps that callback.
  auto registry = serverWindows_;
  auto window = std::make_unique<HeadlessServerWindow>([registry](HeadlessServerWindow* gone) {
    registry->erase(std::remove(registry->begin(), registry->end(), gone), registry->end());
  });
  registry->push_back(window.get());
  return window;
}

HeadlessServerWindow* HeadlessPlatform::OpenServerWindow() const {
  // Windows are appended on creation, so the last one is the newest.
  return serverWindows_->empty() ? nullptr : serverWindows_->back();
}

}  // namespace plat
