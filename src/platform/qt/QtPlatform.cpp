#include "platform/qt/QtPlatform.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QHostInfo>
#include <QImage>
#include <QNetworkInterface>
#include <QPainter>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include "platform/DiskFiles.h"
#include "platform/PictureFiles.h"
#include "platform/SettingsFolder.h"
#include "platform/WindowPlacement.h"
#include "platform/qt/GameWindow.h"
#include "platform/qt/QtAudio.h"
#include "platform/qt/QtServerWindow.h"
#include "platform/qt/QtSockets.h"

namespace plat {

namespace {

// Milliseconds since this process was started, from the system's own record of it (to
// a hundredth of a second); 0 where it cannot be read.
std::int64_t MsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Field 22 of the line (the 20th after the name, which is field 2) is the start, in
  // ticks since boot.
  for (int i = 0; i < 19 && (fields >> field); ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return 0;
  timespec now {};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return 0;
  const std::int64_t nowMs = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  const std::int64_t startMs = static_cast<std::int64_t>(startTicks) * 1000 / ticks;
  return nowMs > startMs ? nowMs - startMs : 0;
}

}  // namespace

QtPlatform::QtPlatform(const QElapsedTimer& clock)
    : window_(std::make_unique<GameWindow>()),
      audio_(std::make_unique<QtAudio>(ProgramFolder() + "tav_midi/")),
      clock_(std::make_unique<QElapsedTimer>(clock)),
      glyphFont_(std::make_unique<QFont>("IPAGothic")) {
  if (!clock_->isValid()) clock_->start();
  // The clock counts from the program's start: the time the system took to load the
  // program and its libraries before main() began is added to it.
  startOffsetMs_ = std::max<std::int64_t>(0, MsSinceProcessStart() - clock_->elapsed());
  // The face has no bold cut; the bold look is laid on by RasterizeGlyph.
  glyphFont_->setBold(false);
  glyphFont_->setPixelSize(15);
  glyphFont_->setStyleStrategy(QFont::NoAntialias);
  glyphFont_->setHintingPreference(QFont::PreferFullHinting);
  LoadWindowChoice();
}

QtPlatform::~QtPlatform() {
  for (auto& [id, t] : timers_) delete t;
}

// ---- Clock ------------------------------------------------------------------------------------

void QtPlatform::Sleep(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void QtPlatform::DoEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::WaitForEvents(int maxMs) {
  // Blocks in the event loop until something is handled; the timer bounds the wait.
  QTimer limit;
  limit.setSingleShot(true);
  limit.setTimerType(Qt::PreciseTimer);
  QObject::connect(&limit, &QTimer::timeout, [] {});
  limit.start(std::max(0, maxMs));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::int64_t QtPlatform::NowMs() { return clock_->elapsed() + startOffsetMs_; }

int QtPlatform::StartTimer(int intervalMs, std::function<void()> callback) {
  int id = nextTimerId_++;
  auto* timer = new QTimer();
  timer->setInterval(std::max(1, intervalMs));
  QObject::connect(timer, &QTimer::timeout, timer, [callback = std::move(callback)] {
    if (callback) callback();
  });
  timers_[id] = timer;
  timer->start();
  return id;
}

void QtPlatform::StopTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();  // the callback may be the one running now
  timers_.erase(it);
}

// ---- Window -----------------------------------------------------------------------------------

void QtPlatform::SetInputHandlers(InputHandlers handlers) { window_->SetHandlers(std::move(handlers)); }
void QtPlatform::PresentFrame(const Surface& frame, int x, int y, int w, int h) {
  window_->Present(frame, x, y, w, h);
}
void QtPlatform::ShowMainWindow() { window_->ShowGameWindow(); }
void QtPlatform::MainWindowPosition(int& left, int& top) { window_->Position(left, top); }
void QtPlatform::SetFullScreen(bool on) { window_->SetFullScreenMode(on); }
void QtPlatform::BeginWindowDrag() { window_->BeginDrag(); }
void QtPlatform::SetCursorOnCanvas(int x, int y) { window_->PutCursorOnCanvas(x, y); }
void QtPlatform::CloseMainWindow() { window_->CloseGameWindow(); }

void QtPlatform::SetWindowSize(int size) {
  window_->SetWindowSize(size);
  SaveWindowChoice();
}
int QtPlatform::WindowSize() { return window_->WindowSize(); }
int QtPlatform::LargestWindowSize() { return window_->LargestWindowSize(); }
void QtPlatform::SetSmoothFill(bool on) {
  window_->SetSmoothFill(on);
  SaveWindowChoice();
}
bool QtPlatform::SmoothFill() { return window_->SmoothFill(); }

void QtPlatform::LoadWindowChoice() {
  // Where TAV.ini is kept; a copy in a read-only folder reads the one beside it until
  // it has saved its own.
  const std::string folder = SettingsFolder();
  std::string text;
  if (!DiskReadFile((folder.empty() ? ProgramFolder() : folder) + kWindowChoiceFile, text))
    DiskReadFile(ProgramFolder() + kWindowChoiceFile, text);
  const WindowChoice choice = ParseWindowChoice(text);
  window_->SetSmoothFill(choice.smoothFill);
  window_->SetWindowSize(choice.size);
}

void QtPlatform::SaveWindowChoice() {
  const std::string folder = SettingsFolder();
  WindowChoice choice;
  choice.size = window_->WindowSize();
  choice.smoothFill = window_->SmoothFill();
  // Not being able to remember the size changes nothing else.
  DiskWriteFileAtomic((folder.empty() ? ProgramFolder() : folder) + kWindowChoiceFile, WindowChoiceText(choice));
}

// ---- Chat box ---------------------------------------------------------------------------------

void QtPlatform::ChatSetGeometry(int left, int top, int width, int fontSize) {
  window_->SetChatGeometry(left, top, width, fontSize);
}
void QtPlatform::ChatSetVisible(bool visible) { window_->Chat()->setVisible(visible); }
void QtPlatform::ChatSetEnabled(bool enabled) { window_->Chat()->setEnabled(enabled); }
void QtPlatform::ChatFocus() { window_->Chat()->setFocus(Qt::OtherFocusReason); }
void QtPlatform::ChatSetText(const std::string& text) {
  window_->Chat()->setEditText(QString::fromStdString(text));
}
std::string QtPlatform::ChatText() { return window_->Chat()->currentText().toStdString(); }
void QtPlatform::ChatClearList() {
  QString keep = window_->Chat()->currentText();
  window_->Chat()->clear();
  window_->Chat()->setEditText(keep);
}
void QtPlatform::ChatAddItem(const std::string& text) { window_->AddChatItem(QString::fromStdString(text)); }
std::vector<std::string> QtPlatform::ChatItems() {
  std::vector<std::string> items;
  for (int i = 0; i < window_->Chat()->count(); ++i) items.push_back(window_->Chat()->itemText(i).toStdString());
  return items;
}

void QtPlatform::SetClipboardText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(text));
}

// ---- Glyphs -----------------------------------------------------------------------------------

void QtPlatform::RasterizeGlyph(char32_t ch, std::uint32_t cell[16 * 16]) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    painter.setFont(*glyphFont_);
    painter.setPen(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    char32_t text[1] = {ch};
    QFontMetrics metrics(*glyphFont_);
    painter.drawText(0, metrics.ascent(), QString::fromUcs4(text, 1));
  }
  // Bold by doubling every pixel one step to the right. The font engine's own bold
  // grows strokes up and down too, which at this size closes the one-pixel gap of
  // "！" and "？" and turns them into bars.
  for (int y = 0; y < 16; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < 16; ++x)
      cell[y * 16 + x] = (line[x] | (x > 0 ? line[x - 1] : 0u)) & 0x00FFFFFFu;
  }
}

// ---- Audio ------------------------------------------------------------------------------------

void QtPlatform::PlayWav(const std::string& path) { audio_->PlayWav(path); }
bool QtPlatform::MusicOpen(const std::string& path) { return audio_->MusicOpen(path); }
void QtPlatform::MusicPlay() { audio_->MusicPlay(); }
void QtPlatform::MusicStop() { audio_->MusicStop(); }
void QtPlatform::MusicClose() { audio_->MusicClose(); }

// ---- Files and shell --------------------------------------------------------------------------

std::string QtPlatform::ProgramFolder() {
  std::string folder = QCoreApplication::applicationDirPath().toStdString();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string QtPlatform::SettingsFolder() { return ChooseSettingsFolder(ProgramFolder()); }

bool QtPlatform::FileExists(const std::string& path) { return DiskFileExists(path); }
bool QtPlatform::ReadFile(const std::string& path, std::string& bytes) { return DiskReadFile(path, bytes); }
bool QtPlatform::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  return DiskWriteFileAtomic(path, bytes);
}
void QtPlatform::RemoveStaleTemporaries(const std::string& path) {
  DiskRemoveStaleTemporaries(path, kStaleTemporarySeconds);
}
bool QtPlatform::LoadPicture(const std::string& path, Surface& out) { return LoadPictureFile(path, out); }

bool QtPlatform::OpenDocument(const std::string& pathOrAddress) {
  // A path may come wrapped in double quotes, as the shell is used to receiving it.
  std::string target = pathOrAddress;
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
  QString text = QString::fromStdString(target);
  QUrl url = text.contains("://") ? QUrl(text) : QUrl::fromLocalFile(text);
  return QDesktopServices::openUrl(url);
}

std::string QtPlatform::TodayText() { return QDate::currentDate().toString("yyyy/MM/dd").toStdString(); }

std::uint64_t QtPlatform::SecondsSinceMidnight() {
  return static_cast<std::uint64_t>(QTime::currentTime().msecsSinceStartOfDay() / 1000);
}

// ---- Network ----------------------------------------------------------------------------------

std::unique_ptr<TcpConnection> QtPlatform::NewClient() { return std::make_unique<QtConnection>(); }
std::unique_ptr<TcpListener> QtPlatform::NewListener() { return std::make_unique<QtListener>(); }

std::string QtPlatform::LocalIp() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString().toStdString();
  return "127.0.0.1";
}

std::string QtPlatform::LocalHostName() { return QHostInfo::localHostName().toStdString(); }

std::unique_ptr<ServerWindow> QtPlatform::NewServerWindow() { return std::make_unique<QtServerWindow>(); }

void QtPlatform::Quit() {
  quit_ = true;
  QCoreApplication::quit();
  // Wakes a loop that is waiting for events so that it sees the request.
  QTimer::singleShot(0, [] {});
}

}  // namespace plat
