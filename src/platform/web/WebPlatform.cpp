/*
 * Carries the game's platform calls into a browser page by calling the page's TV object through
 * EM_JS bridges, and turns the page's queued events back into calls on the game. The game's own
 * loop drives everything: Sleep, DoEvents and WaitForEvents give the page its turn, then Dispatch
 * drains the page's event queue into handlers_ and the open socket connections and runs due
 * timers. Asynchronous bridges suspend the game until the page's promise settles, so each caller
 * resets lastYieldMs_, which DoEvents uses to yield at least every 40 ms of busy work. Hosting is
 * impossible here, so the listener and server window do nothing.
 */
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "platform/web/WebSockets.h"
#include "platform/Surface.h"

// ---- The page's side (page/page.js defines TV) -------------------------------------------------
// Strings cross as UTF-8; byte strings (file contents, socket data) cross with their length.

EM_JS(double, tv_now, (), { return performance.now(); });
// EM_ASYNC_JS suspends the C++ call stack until the awaited promise settles, letting the page
// paint and take input in the meantime.
EM_ASYNC_JS(void, tv_sleep, (int ms), { await TV.sleep(ms); });
EM_ASYNC_JS(void, tv_wait, (int ms), { await TV.waitForEvent(ms); });
EM_ASYNC_JS(void, tv_yield, (), { await TV.yieldNow(); });
// Fills up to eight ints in out and returns the event's kind, kNone (0) when the page's queue is
// empty.
EM_JS(int, tv_next_event, (int* out), { return TV.nextEvent(out); });
// Copies the pending socket data into buffer, which the caller must first size to the length given
// with the event.
EM_JS(void, tv_take_bytes, (char* buffer), { TV.takeBytes(buffer); });

// Pixels are the whole frame with stride equal to its width in pixels; x, y, w, h pick the
// rectangle to show.
EM_JS(void, tv_present, (const std::uint32_t* pixels, int stride, int x, int y, int w, int h),
      { TV.present(pixels, stride, x, y, w, h); });
EM_JS(void, tv_show_window, (), { TV.showWindow(); });
EM_JS(void, tv_full_screen, (int on), { TV.fullScreen(!!on); });
EM_JS(void, tv_close_window, (), { TV.closeWindow(); });
EM_JS(void, tv_set_window_size, (int size), { TV.setWindowSize(size); });
EM_JS(int, tv_window_size, (), { return TV.windowSize(); });
EM_JS(int, tv_largest_window_size, (), { return TV.largestWindowSize(); });
EM_JS(void, tv_set_smooth_fill, (int on), { TV.setSmoothFill(!!on); });
EM_JS(int, tv_smooth_fill, (), { return TV.smoothFill() ? 1 : 0; });

EM_JS(void, tv_chat_geometry, (int left, int top, int width, int fontSize),
      { TV.chatGeometry(left, top, width, fontSize); });
EM_JS(void, tv_chat_visible, (int on), { TV.chatVisible(!!on); });
EM_JS(void, tv_chat_enabled, (int on), { TV.chatEnabled(!!on); });
EM_JS(void, tv_chat_focus, (), { TV.chatFocus(); });
EM_JS(void, tv_chat_set_text, (const char* text), { TV.chatSetText(UTF8ToString(text)); });
// The page allocates the returned string on the C heap; TakeString frees it.
EM_JS(char*, tv_chat_text, (), { return TV.allocString(TV.chatText()); });
EM_JS(void, tv_chat_items, (const char* json), { TV.chatItems(JSON.parse(UTF8ToString(json))); });

// Resolves to 1 when the player chose OK; MessageBox maps any other answer to Cancel.
EM_ASYNC_JS(int, tv_message_box, (const char* text, const char* title, int icon, int buttons), {
  return await TV.messageBox(UTF8ToString(text), UTF8ToString(title), icon, buttons);
});
EM_ASYNC_JS(int, tv_popup_menu, (const char* json), { return await TV.popupMenu(JSON.parse(UTF8ToString(json))); });
EM_JS(void, tv_clipboard, (const char* text), { TV.setClipboard(UTF8ToString(text)); });

EM_JS(void, tv_glyph, (int ch, std::uint32_t* cell), { TV.glyph(ch, cell); });

EM_JS(void, tv_play_wav, (const char* path), { TV.playWav(UTF8ToString(path)); });
EM_JS(int, tv_music_open, (const char* path), { return TV.musicOpen(UTF8ToString(path)) ? 1 : 0; });
EM_JS(void, tv_music_play, (), { TV.musicPlay(); });
EM_JS(void, tv_music_stop, (), { TV.musicStop(); });
EM_JS(void, tv_music_close, (), { TV.musicClose(); });

EM_JS(int, tv_file_exists, (const char* path), { return TV.fileExists(UTF8ToString(path)) ? 1 : 0; });
EM_JS(int, tv_file_size, (const char* path), { return TV.fileSize(UTF8ToString(path)); });
EM_JS(void, tv_file_read, (const char* path, char* buffer), { TV.fileRead(UTF8ToString(path), buffer); });
EM_JS(int, tv_file_write, (const char* path, const char* bytes, int length),
      { return TV.fileWrite(UTF8ToString(path), bytes, length) ? 1 : 0; });
// Writes width and height into size[0] and size[1]; returns nonzero when the picture could be
// loaded.
EM_ASYNC_JS(int, tv_picture_size, (const char* path, int* size), {
  return await TV.pictureSize(UTF8ToString(path), size);
});
EM_JS(void, tv_picture_pixels, (const char* path, std::uint32_t* pixels), {
  TV.picturePixels(UTF8ToString(path), pixels);
});
EM_JS(int, tv_open_document, (const char* path), { return TV.openDocument(UTF8ToString(path)) ? 1 : 0; });
EM_JS(char*, tv_today, (), { return TV.allocString(TV.today()); });
EM_JS(int, tv_seconds_since_midnight, (), { return TV.secondsSinceMidnight(); });
EM_JS(void, tv_quit, (), { TV.quit(); });

namespace plat {

namespace {

// Event kinds as page.js queues them.
enum EventKind {
  // These numbers must match the ones page.js writes into the event queue.
  kNone = 0,
  kMouseMove = 1,
  kMouseDown = 2,
  kWindowMouseDown = 3,
  kKey = 4,
  kWindowClosed = 5,
  // Socket events carry the connection's id in their first int; data events carry the byte count
  // in the second.
  kSocketOpen = 10,
  kSocketData = 11,
  kSocketClose = 12,
  kSocketError = 13,
};

// The browser must get control back now and then even from a stretch of game work
// that never waits, or the page would stop painting and hear no input.
constexpr std::int64_t kLongestWithoutYieldMs = 40;

// Takes over a string the page allocated, frees it and returns a copy; null becomes the empty
// string.
std::string TakeString(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Recurses into submenus, so every item carries a "submenu" array, empty for a leaf:
// [{"id":3,"caption":"Open",...,"submenu":[]}].
void AppendMenuJson(std::string& out, const std::vector<MenuItem>& items) {
  out += '[';
  bool first = true;
  for (const MenuItem& item : items) {
    if (!first) out += ',';
    first = false;
    out += "{\"id\":" + std::to_string(item.id) + ",\"caption\":";
    AppendJsonString(out, item.caption);
    out += ",\"checkable\":" + std::string(item.checkable ? "true" : "false");
    out += ",\"checked\":" + std::string(item.checked ? "true" : "false");
    out += ",\"radio\":" + std::string(item.radio ? "true" : "false");
    out += ",\"enabled\":" + std::string(item.enabled ? "true" : "false");
    out += ",\"visible\":" + std::string(item.visible ? "true" : "false");
    out += ",\"submenu\":";
    AppendMenuJson(out, item.submenu);
    out += '}';
  }
  out += ']';
}

// A page cannot listen for players: the listener never opens.
class NoListener : public TcpListener {
 public:
  // Listening always fails, so nothing can ever be accepted.
  bool Listen(int) override { return false; }
  int LocalPort() const override { return 0; }
  void Close() override {}
  std::unique_ptr<TcpConnection> Accept() override { return nullptr; }
  void Refuse() override {}
};

// The server window of a copy that cannot host: it keeps its cells and shows nothing.
class NoServerWindow : public ServerWindow {
 public:
  void SetCaption(const std::string&) override {}
  void SetCell(int row, int column, const std::string& text) override {
    // Keeps a 10 by 8 grid; writes outside it are dropped.
    if (row >= 0 && row < 10 && column >= 0 && column < 8) cells_[row][column] = text;
  }
  std::string Cell(int row, int column) const override {
    // Reads outside the grid give the empty string.
    return row >= 0 && row < 10 && column >= 0 && column < 8 ? cells_[row][column] : std::string();
  }
  void SetIpText(const std::string& text) override { ip_ = text; }
  std::string IpText() const override { return ip_; }
  void SetNameText(const std::string&) override {}
  void SetHint(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void Show() override {}
  void Close() override {}

 private:
  std::string cells_[10][8];
  std::string ip_;
};

}  // namespace

WebPlatform::WebPlatform() = default;
WebPlatform::~WebPlatform() = default;

// ---- Clock ------------------------------------------------------------------------------------

void WebPlatform::Sleep(int ms) {
  // The browser paints and gathers input meanwhile, but the game hears none of it.
  tv_sleep(std::max(0, ms));
  // The sleep handed control to the browser, so it counts as a yield.
  lastYieldMs_ = NowMs();
}

void WebPlatform::DoEvents() {
  // Yields only when 40 ms or more have passed since the last one: with the last yield 45 ms ago,
  // this yields and restarts the count; at 30 ms it goes straight to Dispatch.
  if (NowMs() - lastYieldMs_ >= kLongestWithoutYieldMs) {
    tv_yield();
    lastYieldMs_ = NowMs();
  }
  // Events and timers are handled on every call, yield or not.
  Dispatch();
}

void WebPlatform::WaitForEvents(int maxMs) {
  // When events or timers were already waiting, they count as the wait and nothing blocks.
  if (Dispatch()) return;
  int wait = std::max(0, maxMs);
  if (!timers_.empty()) {
    // An overdue timer gives a negative distance, clamped to 0; the wait never exceeds maxMs. With
    // maxMs 100 and a timer due in 30 ms, the page waits 30 ms.
    const std::int64_t untilTimer = NextTimerDue() - NowMs();
    wait = static_cast<int>(std::clamp<std::int64_t>(untilTimer, 0, wait));
  }
  tv_wait(wait);
  lastYieldMs_ = NowMs();
  Dispatch();
}

// performance.now() is in fractional milliseconds; the fraction is truncated.
std::int64_t WebPlatform::NowMs() { return static_cast<std::int64_t>(tv_now()); }

int WebPlatform::StartTimer(int intervalMs, std::function<void()> callback) {
  const int id = nextTimerId_++;
  // At least 1 ms, so with RunDueTimers setting due past now, a timer fires at most once per
  // millisecond.
  const int interval = std::max(1, intervalMs);
  timers_[id] = Timer{interval, NowMs() + interval, std::move(callback)};
  return id;
}

void WebPlatform::StopTimer(int id) { timers_.erase(id); }

std::int64_t WebPlatform::NextTimerDue() const {
  // INT64_MAX when there are no timers; WaitForEvents only asks when timers_ is not empty.
  std::int64_t due = INT64_MAX;
  for (const auto& [id, t] : timers_) due = std::min(due, t.due);
  return due;
}

bool WebPlatform::RunDueTimers() {
  const std::int64_t now = NowMs();
  // Ids are gathered first because callbacks may start or stop timers, changing the map; a timer
  // started by a callback waits for the next pass.
  std::vector<int> due;
  for (const auto& [id, t] : timers_)
    if (t.due <= now) due.push_back(id);
  for (int id : due) {
    auto it = timers_.find(id);
    // Restart the count with the first due timer; each one is looked up again since an earlier
    // callback may have removed it.
    if (it == timers_.end()) continue;  // stopped by an earlier callback
    Timer& t = it->second;
    // A timer that fell behind (the game was busy) ticks once, then keeps its pace.
    t.due = std::max(t.due + t.intervalMs, now + 1);
    // A copy, so a callback that stops its own timer does not destroy the function while it runs.
    std::function<void()> callback = t.callback;
    if (callback) callback();
  }
  return !due.empty();
}

bool WebPlatform::Dispatch() {
  bool any = false;
  while (DispatchOne()) any = true;
  if (RunDueTimers()) any = true;
  return any;
}

bool WebPlatform::DispatchOne() {
  // Zeroed so kinds that send fewer ints read zeros for the rest.
  int e[8] = {};
  const int kind = tv_next_event(e);
  switch (kind) {
    case kNone:
      return false;
    case kMouseMove:
      if (handlers_.canvasMouseMove) handlers_.canvasMouseMove(e[0], e[1], e[2], e[3]);
      break;
    case kMouseDown:
      if (handlers_.canvasMouseDown) handlers_.canvasMouseDown(e[0], e[1], e[2], e[3]);
      break;
    case kWindowMouseDown:
      if (handlers_.windowMouseDown) handlers_.windowMouseDown(e[0], e[1], e[2], e[3]);
      break;
    case kKey: {
      // Keys reach the main window first, then the chat box when it has the focus.
      int code = e[0];
      if (handlers_.windowKeyDown) handlers_.windowKeyDown(code);
      // e[2] tells whether the chat box has the focus; e[1] goes with the key to the chat handler.
      if (e[2] && handlers_.chatKeyDown) handlers_.chatKeyDown(code, e[1]);
      break;
    }
    case kWindowClosed:
      if (handlers_.windowClosed) handlers_.windowClosed();
      break;
    case kSocketOpen:
    case kSocketData:
    case kSocketClose:
    case kSocketError: {
      std::string bytes;
      if (kind == kSocketData) {
        // The bytes are taken before the connection is looked up, so they leave the page even when
        // the game has let the connection go.
        bytes.resize(static_cast<size_t>(e[1]));
        tv_take_bytes(bytes.data());
      }
      auto it = connections_.find(e[0]);
      if (it == connections_.end()) break;  // a connection the game has let go
      WebConnection* c = it->second;
      if (kind == kSocketOpen) c->RaiseConnect();
      if (kind == kSocketData) c->RaiseData(bytes);
      if (kind == kSocketClose) c->RaiseClose();
      if (kind == kSocketError) c->RaiseError();
      break;
    }
    default:
      break;
  }
  // Any event, known kind or not, returns true so Dispatch keeps draining.
  return true;
}

// ---- Window -----------------------------------------------------------------------------------

void WebPlatform::PresentFrame(const Surface& frame, int x, int y, int w, int h) {
  // Clips the rectangle to the frame: x = -5, w = 20 on a frame 10 wide gives x0 = 0, x1 = 10, a
  // width of 10.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(x + w, frame.w), y1 = std::min(y + h, frame.h);
  // A rectangle wholly outside the frame sends nothing.
  if (x1 <= x0 || y1 <= y0) return;
  tv_present(frame.px.data(), frame.w, x0, y0, x1 - x0, y1 - y0);
}

void WebPlatform::ShowMainWindow() { tv_show_window(); }

// A page has no window position of its own; always the origin.
void WebPlatform::MainWindowPosition(int& left, int& top) {
  left = 0;
  top = 0;
}

void WebPlatform::SetFullScreen(bool on) { tv_full_screen(on ? 1 : 0); }
void WebPlatform::CloseMainWindow() { tv_close_window(); }
void WebPlatform::SetWindowSize(int size) { tv_set_window_size(size); }
int WebPlatform::WindowSize() { return tv_window_size(); }
int WebPlatform::LargestWindowSize() { return tv_largest_window_size(); }
void WebPlatform::SetSmoothFill(bool on) { tv_set_smooth_fill(on ? 1 : 0); }
bool WebPlatform::SmoothFill() { return tv_smooth_fill() != 0; }

// ---- Chat box ---------------------------------------------------------------------------------

void WebPlatform::ChatSetGeometry(int left, int top, int width, int fontSize) {
  tv_chat_geometry(left, top, width, fontSize);
}
void WebPlatform::ChatSetVisible(bool visible) { tv_chat_visible(visible ? 1 : 0); }
void WebPlatform::ChatSetEnabled(bool enabled) { tv_chat_enabled(enabled ? 1 : 0); }
void WebPlatform::ChatFocus() { tv_chat_focus(); }
void WebPlatform::ChatSetText(const std::string& text) { tv_chat_set_text(text.c_str()); }
std::string WebPlatform::ChatText() { return TakeString(tv_chat_text()); }

void WebPlatform::ChatClearList() {
  chatItems_.clear();
  // The page's list is emptied too, so both sides agree.
  tv_chat_items("[]");
}

void WebPlatform::ChatAddItem(const std::string& text) {
  // The list stays sorted by the text's UTF-8 bytes; equal texts keep their order.
  auto at = std::upper_bound(chatItems_.begin(), chatItems_.end(), text);
  chatItems_.insert(at, text);
  std::string json = "[";
  for (size_t i = 0; i < chatItems_.size(); ++i) {
    if (i) json += ',';
    AppendJsonString(json, chatItems_[i]);
  }
  json += ']';
  tv_chat_items(json.c_str());
}

// ---- Dialogs ----------------------------------------------------------------------------------

MsgResult WebPlatform::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                  MsgButtons buttons) {
  // Only OkCancel is passed as 1; every other button set is passed as 0.
  const int answer = tv_message_box(text.c_str(), title.c_str(), static_cast<int>(icon),
                                    buttons == MsgButtons::OkCancel ? 1 : 0);
  // The dialog awaited the page, so it counts as a yield.
  lastYieldMs_ = NowMs();
  return answer == 1 ? MsgResult::Ok : MsgResult::Cancel;
}

int WebPlatform::PopupMenu(const std::vector<MenuItem>& items) {
  std::string json;
  AppendMenuJson(json, items);
  const int id = tv_popup_menu(json.c_str());
  // The popup awaited the page, so it counts as a yield.
  lastYieldMs_ = NowMs();
  return id;
}

void WebPlatform::SetClipboardText(const std::string& text) { tv_clipboard(text.c_str()); }

// ---- Glyphs -----------------------------------------------------------------------------------

void WebPlatform::RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) {
  // Zeroed so pixels the page leaves untouched stay blank.
  std::uint32_t plain[16 * 16] = {};
  tv_glyph(static_cast<int>(ch), plain);
  // Bold by doubling every pixel one step to the right, as the desktop does: a bold
  // face would also grow strokes up and down and close the gap of "！" and "？".
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      cell[y * 16 + x] = (plain[y * 16 + x] | (x > 0 ? plain[y * 16 + x - 1] : 0u)) & 0x00FFFFFFu;
}

// ---- Audio ------------------------------------------------------------------------------------

void WebPlatform::PlayWav(const std::string& path) { tv_play_wav(path.c_str()); }
bool WebPlatform::MusicOpen(const std::string& path) { return tv_music_open(path.c_str()) != 0; }
void WebPlatform::MusicPlay() { tv_music_play(); }
void WebPlatform::MusicStop() { tv_music_stop(); }
void WebPlatform::MusicClose() { tv_music_close(); }

// ---- Files and shell --------------------------------------------------------------------------

bool WebPlatform::FileExists(const std::string& path) { return tv_file_exists(path.c_str()) != 0; }

bool WebPlatform::ReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int size = tv_file_size(path.c_str());
  // A negative size reports a missing file.
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  // An empty file needs no read; the empty string is still a success.
  if (size > 0) tv_file_read(path.c_str(), bytes.data());
  return true;
}

bool WebPlatform::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  // The length crosses to the page as an int.
  return tv_file_write(path.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
}

bool WebPlatform::LoadPicture(const std::string& path, Surface& out) {
  int size[2] = {0, 0};
  // Fails when the page cannot load the picture or reports a zero or negative dimension.
  if (!tv_picture_size(path.c_str(), size) || size[0] <= 0 || size[1] <= 0) return false;
  Surface s(size[0], size[1]);
  // Fills a new surface first, so out keeps its old picture when loading fails.
  tv_picture_pixels(path.c_str(), s.px.data());
  out = std::move(s);
  // Measuring the picture awaited the page, so it counts as a yield.
  lastYieldMs_ = NowMs();
  return true;
}

bool WebPlatform::OpenDocument(const std::string& pathOrAddress) {
  std::string target = pathOrAddress;
  // Strips one pair of enclosing double quotes: "\"a b.txt\"" opens a b.txt.
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
  return tv_open_document(target.c_str()) != 0;
}

std::string WebPlatform::TodayText() { return TakeString(tv_today()); }

std::uint64_t WebPlatform::SecondsSinceMidnight() {
  // A negative answer from the page is clamped to 0 before the unsigned cast.
  return static_cast<std::uint64_t>(std::max(0, tv_seconds_since_midnight()));
}

// ---- Network ----------------------------------------------------------------------------------

std::unique_ptr<TcpConnection> WebPlatform::NewClient() { return std::make_unique<WebConnection>(*this); }
// A page cannot host, so every listener refuses to listen.
std::unique_ptr<TcpListener> WebPlatform::NewListener() { return std::make_unique<NoListener>(); }
std::unique_ptr<ServerWindow> WebPlatform::NewServerWindow() { return std::make_unique<NoServerWindow>(); }

void WebPlatform::Quit() {
  // quit_ is set before the page is told, so it already holds when tv_quit returns.
  quit_ = true;
  tv_quit();
}

}  // namespace plat
