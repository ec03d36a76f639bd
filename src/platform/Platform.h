// The platform seam.
//
// Everything the game needs from the outside world (clock, window, dialogs,
// popup menu, the combo box, audio, files, shell, sockets, the server window)
// goes through this one narrow interface. The real program runs on the Qt
// back end; tests, benchmarks and tools run on the headless one, whose clock is
// virtual and whose dialogs are answered from a script. Game code includes this
// header only; it never includes Qt or SDL.
//
// Everything happens on one thread. Event callbacks (mouse, keys, sockets,
// timers, menu clicks) run only inside DoEvents() / WaitForEvents() or inside a
// modal call (message box, popup menu), never behind the game's back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Surface;

namespace plat {

// ---- Input handlers the game registers ------------------------------------------------------

// Button bits as the canvas reports them: 1 left, 2 right, 4 middle.
struct InputHandlers {
  // Mouse on the canvas Back, in canvas pixels (598 x 428, origin top-left).
  std::function<void(int button, int shift, int x, int y)> canvasMouseMove;
  std::function<void(int button, int shift, int x, int y)> canvasMouseDown;
  // A press on the window where the canvas does not cover it (window pixels, 640 x 480).
  std::function<void(int button, int shift, int x, int y)> windowMouseDown;
  // Key pressed anywhere in the main window (seen before the combo box).
  std::function<void(int keyCode)> windowKeyDown;
  // Key pressed in the combo box TEX_Chat; the handler may set the code to 0.
  std::function<void(int& keyCode, int shift)> chatKeyDown;
  // The user closed the main window through the window system.
  std::function<void()> windowClosed;
};

// ---- Dialogs and menus ----------------------------------------------------------------------

enum class MsgIcon { None, Warning, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel };
enum class MsgResult { Ok, Cancel };

struct MenuItem {
  int id = 0;                 // reported back when chosen; ignored for separators and submenus
  std::string caption;        // "-" is a separator
  bool checkable = false;
  bool checked = false;
  bool radio = false;         // shown as a radio mark inside its submenu
  bool enabled = true;
  bool visible = true;
  std::vector<MenuItem> submenu;  // non-empty: this item opens a submenu
};

// ---- Sockets --------------------------------------------------------------------------------

// A TCP connection: the client socket of the game, or one accepted by the server.
// Bytes in and out are raw (the game converts text to and from Shift-JIS itself).
class TcpConnection {
 public:
  virtual ~TcpConnection() = default;
  // Client side: resolve host (name or dotted address) and connect; events follow.
  virtual void Connect(const std::string& host, int port) = 0;
  virtual bool IsConnected() const = 0;      // the control's State 7
  virtual bool Send(const std::string& bytes) = 0;  // false when not connected
  virtual void Close() = 0;                  // no Close event is raised for our own close
  // Bytes taken by Send that the system has not accepted yet (the peer is not reading).
  virtual std::size_t QueuedBytes() const { return 0; }
  virtual std::string RemoteIp() const = 0;
  virtual int RemotePort() const = 0;
  virtual std::string LocalIp() const = 0;

  std::function<void()> onConnect;
  std::function<void(const std::string& bytes)> onData;
  std::function<void()> onClose;                           // the peer closed
  std::function<void(const std::string& description)> onError;  // connecting or the connection failed
};

// A listener accepts a burst of connections at once (its queue of waiting requests is
// long), and its accepted connections are probed when silent, so a peer whose machine
// or path has gone is noticed within about a minute instead of hours.
class TcpListener {
 public:
  virtual ~TcpListener() = default;
  // Listens on all addresses at port; false when the port cannot be used.
  virtual bool Listen(int port) = 0;
  virtual int LocalPort() const = 0;
  virtual void Close() = 0;
  // A pending connection arrived. The handler either calls Accept() or Refuse();
  // a request it leaves alone is refused (closed at once) when the handler returns.
  std::function<void()> onConnectionRequest;
  virtual std::unique_ptr<TcpConnection> Accept() = 0;
  virtual void Refuse() = 0;
};

// ---- The server window ----------------------------------------------------------------------

// The host's server window: a slot table of nine rows and eight columns, a top bar
// and a status label, with a menu whose "終了" ends the program.
class ServerWindow {
 public:
  virtual ~ServerWindow() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetCell(int row, int column, const std::string& text) = 0;  // row 1..9, column 0..7
  virtual std::string Cell(int row, int column) const = 0;
  virtual void SetIpText(const std::string& text) = 0;
  virtual std::string IpText() const = 0;
  virtual void SetNameText(const std::string& text) = 0;
  virtual void SetHint(const std::string& text) = 0;
  virtual void SetStatus(const std::string& text) = 0;   // the Dbg label
  virtual void Show() = 0;
  virtual void Close() = 0;                              // hides and forgets the window
  std::function<void()> onCopyClicked;
  std::function<void()> onExitMenu;
  std::function<void()> onUserClosed;                   // closed through the window system
};

// ---- The platform ---------------------------------------------------------------------------

class Platform {
 public:
  virtual ~Platform() = default;

  // Clock. Sleep blocks without handling events. DoEvents runs what is pending once and
  // never blocks. WaitForEvents blocks until something arrives or maxMs have passed.
  virtual void Sleep(int ms) = 0;
  virtual void DoEvents() = 0;
  virtual void WaitForEvents(int maxMs) = 0;
  virtual std::int64_t NowMs() = 0;
  // A repeating timer whose callback runs through the event queue. Returns an id > 0.
  virtual int StartTimer(int intervalMs, std::function<void()> callback) = 0;
  virtual void StopTimer(int id) = 0;

  // Window and canvas. The game composes the whole 598 x 428 visible frame itself
  // (canvas, face boxes, banner) and hands it over; PresentFrame repaints the given
  // rectangle of it on screen before returning.
  virtual void SetInputHandlers(InputHandlers handlers) = 0;
  virtual void PresentFrame(const Surface& frame, int x, int y, int w, int h) = 0;
  virtual void ShowMainWindow() = 0;
  virtual void MainWindowPosition(int& left, int& top) = 0;
  virtual void SetFullScreen(bool on) = 0;    // picture enlarged to fit the screen, centred on black
  virtual void BeginWindowDrag() = 0;         // a left press outside the canvas moves the window
  virtual void SetCursorOnCanvas(int x, int y) = 0;  // where the window system allows it
  virtual void CloseMainWindow() = 0;
  // The window's size: the picture shown 1, 2, 3, ... times as large (every game pixel a
  // whole block of screen pixels), or 0 for the largest that fits the screen
  // comfortably. The platform remembers the choice between runs.
  virtual void SetWindowSize(int /*size*/) {}
  virtual int WindowSize() { return 0; }
  // The size the largest-that-fits choice stands for on the window's screen.
  virtual int LargestWindowSize() { return 1; }
  // Full screen fills the screen with a smooth fractional scale instead of the largest
  // whole one; remembered as well.
  virtual void SetSmoothFill(bool /*on*/) {}
  virtual bool SmoothFill() { return false; }

  // The combo box TEX_Chat on the canvas.
  virtual void ChatSetGeometry(int left, int top, int width, int fontSize) = 0;  // canvas pixels; size in points
  virtual void ChatSetVisible(bool visible) = 0;
  virtual void ChatSetEnabled(bool enabled) = 0;
  virtual void ChatFocus() = 0;
  virtual void ChatSetText(const std::string& text) = 0;
  virtual std::string ChatText() = 0;
  virtual void ChatClearList() = 0;
  virtual void ChatAddItem(const std::string& text) = 0;   // the list keeps itself sorted
  virtual std::vector<std::string> ChatItems() = 0;

  // Modal dialogs. The popup menu returns the chosen item's id, or -1.
  virtual MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                               MsgButtons buttons) = 0;
  virtual int PopupMenu(const std::vector<MenuItem>& items) = 0;  // at the mouse, left-aligned
  virtual void SetClipboardText(const std::string& text) = 0;

  // Text: rasterises one character of the work font (a bold Japanese gothic face,
  // 15 pixels high) in white on black into a 16 x 16 cell (row-major, 0x00RRGGBB).
  virtual void RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) = 0;

  // Audio. A WAV replaces the one still playing; both return at once. A missing file or
  // no audio device plays nothing.
  virtual void PlayWav(const std::string& path) = 0;
  virtual bool MusicOpen(const std::string& path) = 0;
  virtual void MusicPlay() = 0;
  virtual void MusicStop() = 0;
  virtual void MusicClose() = 0;

  // Files and shell. Paths use '/'.
  virtual std::string ProgramFolder() = 0;      // ends in '/'
  // The folder TAV.ini is kept in, ending in '/'; empty for beside the program. An
  // installed copy whose folder the user may not write keeps it in his data folder.
  virtual std::string SettingsFolder() { return {}; }
  virtual bool FileExists(const std::string& path) = 0;    // a normal file, not a folder
  virtual bool ReadFile(const std::string& path, std::string& bytes) = 0;
  // Writes a temporary file beside path and renames it over path in one step. A path
  // that is a symbolic link keeps being one: its target is replaced, beside itself.
  virtual bool WriteFileAtomic(const std::string& path, const std::string& bytes) = 0;
  // Removes what saves of path left behind when they were killed half-way (their
  // temporary files), leaving alone any that another copy may be writing right now.
  virtual void RemoveStaleTemporaries(const std::string& /*path*/) {}
  virtual bool LoadPicture(const std::string& path, Surface& out) = 0;   // PNG into a surface
  // Opens a document or address with the desktop's default opener; false when the
  // desktop has none for it.
  virtual bool OpenDocument(const std::string& pathOrAddress) = 0;
  virtual std::string TodayText() = 0;          // "yyyy/mm/dd"
  virtual std::uint64_t SecondsSinceMidnight() = 0;

  // Network.
  // Whether this copy can host a match (a listener and the server window). A copy in
  // a web page cannot: the browser lets a page connect out but never listen.
  virtual bool HostingAvailable() { return true; }
  virtual std::unique_ptr<TcpConnection> NewClient() = 0;
  virtual std::unique_ptr<TcpListener> NewListener() = 0;
  virtual std::string LocalIp() = 0;
  virtual std::string LocalHostName() = 0;
  virtual std::unique_ptr<ServerWindow> NewServerWindow() = 0;

  // Ends the process's event handling: the program's main returns soon after.
  virtual void Quit() = 0;
  virtual bool QuitRequested() const = 0;
};

// The platform the game runs on; set once at start (main or a test fixture).
Platform& P();
void SetPlatform(Platform* platform);

}  // namespace plat
