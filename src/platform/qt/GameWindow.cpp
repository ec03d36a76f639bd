#include "platform/qt/GameWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Surface.h"

namespace plat {

namespace {

bool OnCanvas(QPoint p) {
  return p.x() >= GameWindow::kCanvasLeft && p.x() < GameWindow::kCanvasLeft + GameWindow::kCanvasWidth &&
         p.y() >= GameWindow::kCanvasTop && p.y() < GameWindow::kCanvasTop + GameWindow::kCanvasHeight;
}

// The largest whole size whose window fits into the area at all.
int FittingSize(QRect area) {
  return std::max(1, std::min(area.width() / kPictureWidth, area.height() / kPictureHeight));
}

}  // namespace

GameWindow::GameWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      frame_(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32) {
  setWindowTitle("Tarvelo");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // moves without a button held are part of the game too
  frame_.fill(Qt::black);

  chat_ = new QComboBox(this);
  chat_->setEditable(true);
  chat_->setInsertPolicy(QComboBox::NoInsert);  // the game keeps the list itself
  chat_->setDuplicatesEnabled(true);
  if (QStyle* plain = QStyleFactory::create("Fusion")) {
    plain->setParent(chat_);
    chat_->setStyle(plain);
  }
  QPalette pal = chat_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Button, QColor(0xE0, 0xE0, 0xE0));
  chat_->setPalette(pal);
  chat_->hide();

  // Keys go to the main window before any of its controls.
  qApp->installEventFilter(this);

  ApplyNormalSize();
}

GameWindow::~GameWindow() { qApp->removeEventFilter(this); }

double GameWindow::Ratio() const {
  const double ratio = devicePixelRatioF();
  return ratio > 0 ? ratio : 1.0;
}

int GameWindow::LargestWindowSize() const {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return 1;
  const QRect area = screen->availableGeometry();
  return ComfortableWindowSize(area.width(), area.height());
}

QSize GameWindow::NormalSize() const {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  int size = size_ > 0 ? size_ : LargestWindowSize();
  // A size chosen on a larger screen shrinks to what fits this one.
  if (screen != nullptr) size = std::min(size, FittingSize(screen->availableGeometry()));
  const double ratio = Ratio();
  const int block = std::max(1, static_cast<int>(std::lround(size * ratio)));
  return QSize(static_cast<int>(std::ceil(kPictureWidth * block / ratio - 1e-9)),
               static_cast<int>(std::ceil(kPictureHeight * block / ratio - 1e-9)));
}

void GameWindow::ApplyNormalSize() {
  if (fullScreen_) return;
  const QSize wanted = NormalSize();
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  QPoint place = pos();
  if (screen != nullptr) {
    if (!placed_) {
      // Centred on the screen, as the window is first placed.
      const QRect area = screen->geometry();
      place = QPoint(area.x() + static_cast<int>(std::lround(area.width() / 2.0 - wanted.width() / 2.0)),
                     area.y() + static_cast<int>(std::lround(area.height() / 2.0 - wanted.height() / 2.0)));
    } else {
      // A new size keeps the window's middle where it was, within the screen.
      const QRect area = screen->availableGeometry();
      const QPoint middle = geometry().center();
      place = QPoint(middle.x() - wanted.width() / 2, middle.y() - wanted.height() / 2);
      place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - wanted.width())));
      place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - wanted.height())));
    }
  }
  setGeometry(QRect(place, wanted));
  normalPlace_ = place;
  LayOut();
}

void GameWindow::SetWindowSize(int size) {
  size_ = std::max(0, size);
  ApplyNormalSize();
}

void GameWindow::SetSmoothFill(bool on) {
  smoothFill_ = on;
  LayOut();
  update();
}

void GameWindow::LayOut() {
  const double ratio = Ratio();
  const int w = static_cast<int>(std::lround(width() * ratio));
  const int h = static_cast<int>(std::lround(height() * ratio));
  if (fullScreen_) {
    place_ = FullScreenPlacement(w, h, smoothFill_);
  } else {
    const QSize normal = NormalSize();
    const int block = std::max(1, static_cast<int>(std::lround(normal.width() * ratio / kPictureWidth)));
    place_ = WindowPlacement(w, h, block);
  }
  const int by = place_.whole ? static_cast<int>(place_.scale) : static_cast<int>(std::ceil(place_.scale));
  if (by != enlargedBy_ || enlarged_.isNull()) {
    enlargedBy_ = by;
    enlarged_ = QImage(kCanvasWidth * by, kCanvasHeight * by, QImage::Format_RGB32);
    Enlarge(0, 0, kCanvasWidth, kCanvasHeight);
  }
  // Drawn one image pixel to one device pixel when whole; scaled smoothly otherwise.
  enlarged_.setDevicePixelRatio(place_.whole ? ratio : 1.0);
  SetChatGeometry(chatLeft_, chatTop_, chatWidth_, chatFont_);
  update();
}

void GameWindow::Enlarge(int x0, int y0, int x1, int y1) {
  const int n = enlargedBy_;
  for (int row = y0; row < y1; ++row) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(frame_.constScanLine(row));
    auto* first = reinterpret_cast<std::uint32_t*>(enlarged_.scanLine(row * n));
    for (int col = x0; col < x1; ++col) std::fill_n(first + col * n, n, src[col]);
    for (int k = 1; k < n; ++k)
      std::memcpy(enlarged_.scanLine(row * n + k) + static_cast<size_t>(x0) * n * 4,
                  enlarged_.constScanLine(row * n) + static_cast<size_t>(x0) * n * 4,
                  static_cast<size_t>(x1 - x0) * n * 4);
  }
}

QPoint GameWindow::PictureAt(QPointF p) const {
  // The same event as the window heard it, unrounded (the window is this widget's own).
  if (exactMouseValid_ && std::abs(exactMouse_.x() - p.x()) <= 1 && std::abs(exactMouse_.y() - p.y()) <= 1)
    p = exactMouse_;
  int x = 0, y = 0;
  const double ratio = Ratio();
  PictureFromDevice(place_, p.x() * ratio, p.y() * ratio, x, y);
  return QPoint(x, y);
}

QRect GameWindow::LogicalRectOfCanvas(int x0, int y0, int x1, int y1) const {
  const double ratio = Ratio();
  auto at = [&](int v, double origin, int offset) { return (origin + (offset + v) * place_.scale) / ratio; };
  const double left = at(x0, place_.originX, kCanvasLeft), top = at(y0, place_.originY, kCanvasTop);
  const double right = at(x1, place_.originX, kCanvasLeft), bottom = at(y1, place_.originY, kCanvasTop);
  return QRect(QPoint(static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(top)) - 1),
               QPoint(static_cast<int>(std::ceil(right)) + 1, static_cast<int>(std::ceil(bottom)) + 1));
}

int GameWindow::ButtonBits(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

int GameWindow::ShiftBits(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

int GameWindow::KeyCode(const QKeyEvent* event) {
  // The numbers the game's key handlers know: Enter 13, Esc 27 and their neighbours.
  int key = event->key();
  switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
  if (key >= 0x20 && key < 0x7F) return key;  // letters as capitals, digits, space, signs
  return 229;                                 // typed through the input method
}

void GameWindow::Present(const Surface& frame, int x, int y, int w, int h) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min({x + w, frame.w, kCanvasWidth}), y1 = std::min({y + h, frame.h, kCanvasHeight});
  if (x1 <= x0 || y1 <= y0) return;
  for (int row = y0; row < y1; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(frame_.scanLine(row));
    const Pixel* src = &frame.px[static_cast<size_t>(row) * static_cast<size_t>(frame.w)];
    for (int col = x0; col < x1; ++col) line[col] = 0xFF000000u | src[col];
  }
  Enlarge(x0, y0, x1, y1);
  if (!isVisible()) return;
  repaint(LogicalRectOfCanvas(x0, y0, x1, y1));
}

void GameWindow::ShowGameWindow() {
  closing_ = false;
  show();
  placed_ = true;
  raise();
  activateWindow();
  setFocus();
}

void GameWindow::CloseGameWindow() {
  closing_ = true;
  hide();
}

void GameWindow::Position(int& left, int& top) const {
  QPoint p = fullScreen_ ? normalPlace_ : pos();
  left = p.x();
  top = p.y();
}

void GameWindow::SetFullScreenMode(bool on) {
  if (on == fullScreen_) return;
  if (on) {
    normalPlace_ = pos();
    fullScreen_ = true;
    // Covering the screen by hand as well keeps full screen working where no window
    // manager answers the request.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
  } else {
    fullScreen_ = false;
    showNormal();
    setGeometry(QRect(normalPlace_, NormalSize()));
  }
  LayOut();
}

void GameWindow::BeginDrag() {
  // The window system moves the borderless window while the button stays down; where
  // it cannot, the window follows the mouse itself until the button is let go.
  if (fullScreen_) return;
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = QCursor::pos() - pos();
  grabMouse();
}

void GameWindow::PutCursorOnCanvas(int x, int y) {
  // The pointer stands on whole logical pixels: a device pixel of the game pixel's block
  // that is one of them, near the block's middle.
  const double ratio = Ratio();
  const int step = ratio == std::floor(ratio) ? static_cast<int>(ratio) : 1;
  const int dx = DeviceForPicture(place_.originX, place_.scale, kCanvasLeft + x, step);
  const int dy = DeviceForPicture(place_.originY, place_.scale, kCanvasTop + y, step);
  QCursor::setPos(mapToGlobal(QPoint(static_cast<int>(std::lround(dx / ratio)),
                                     static_cast<int>(std::lround(dy / ratio)))));
}

void GameWindow::SetChatGeometry(int left, int top, int width, int fontSize) {
  chatLeft_ = left;
  chatTop_ = top;
  chatWidth_ = width;
  chatFont_ = fontSize;
  const double ratio = Ratio();
  const double s = place_.scale / ratio;   // logical pixels per game pixel
  QFont font = chat_->font();
  // Font sizes are in points at the classic 96 dots per inch.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize * 96.0 / 72.0 * s))));
  chat_->setFont(font);
  const double x = (place_.originX + (kCanvasLeft + left) * place_.scale) / ratio;
  const double y = (place_.originY + (kCanvasTop + top) * place_.scale) / ratio;
  chat_->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                     std::max(1, static_cast<int>(std::lround(width * s))), chat_->sizeHint().height());
}

void GameWindow::AddChatItem(const QString& text) {
  // The list stays sorted by the text's UTF-8 bytes; equal texts keep their order.
  std::string key = text.toStdString();
  int at = chat_->count();
  for (int i = 0; i < chat_->count(); ++i) {
    if (key < chat_->itemText(i).toStdString()) {
      at = i;
      break;
    }
  }
  QString keep = chat_->currentText();
  chat_->insertItem(at, text);
  chat_->setEditText(keep);
}

void GameWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.fillRect(event->rect(), Qt::black);
  const double ratio = Ratio();
  const QPointF canvas((place_.originX + kCanvasLeft * place_.scale) / ratio,
                       (place_.originY + kCanvasTop * place_.scale) / ratio);
  if (place_.whole) {
    // One image pixel on one device pixel: every game pixel a sharp block.
    painter.drawImage(canvas, enlarged_);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF size(kCanvasWidth * place_.scale / ratio, kCanvasHeight * place_.scale / ratio);
    painter.drawImage(QRectF(canvas, size), enlarged_, QRectF(enlarged_.rect()));
  }
}

void GameWindow::resizeEvent(QResizeEvent*) { LayOut(); }

void GameWindow::mousePressEvent(QMouseEvent* event) {
  if (dragging_) return;
  const QPoint p = PictureAt(event->position());
  const int button = ButtonBits(event->button()), shift = ShiftBits(event->modifiers());
  if (OnCanvas(p)) {
    pressOnCanvas_ = true;
    if (auto f = handlers_.canvasMouseDown) f(button, shift, p.x() - kCanvasLeft, p.y() - kCanvasTop);
  } else if (!pressOnCanvas_) {
    // Only where the canvas does not cover the window; in window pixels.
    if (auto f = handlers_.windowMouseDown) f(button, shift, p.x(), p.y());
  }
}

void GameWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPosition().toPoint() - dragOffset_);
    return;
  }
  if (event->buttons() == Qt::NoButton) pressOnCanvas_ = false;
  const QPoint p = PictureAt(event->position());
  // While a button that went down on the canvas is held, the canvas keeps the mouse even
  // outside itself; the position is still given in canvas pixels (it may then lie outside).
  if (pressOnCanvas_ || (event->buttons() == Qt::NoButton && OnCanvas(p))) {
    if (auto f = handlers_.canvasMouseMove)
      f(ButtonBits(event->buttons()), ShiftBits(event->modifiers()), p.x() - kCanvasLeft, p.y() - kCanvasTop);
  }
}

void GameWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    dragging_ = false;
    releaseMouse();
  }
  if (event->buttons() == Qt::NoButton) pressOnCanvas_ = false;
}

void GameWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // Closed through the window system: the game decides how to end.
  event->ignore();
  if (auto f = handlers_.windowClosed)
    f();
  else
    qApp->quit();
}

bool GameWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
                                    event->type() == QEvent::MouseButtonRelease)) {
    // The window hears the mouse at the screen's own precision; the widget is told a
    // position rounded to whole logical pixels, which on a high-DPI screen may lie in
    // the next game pixel.
    exactMouse_ = static_cast<QMouseEvent*>(event)->position();
    exactMouseValid_ = true;
  }
  if (event->type() == QEvent::KeyPress) return HandleKey(watched, static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

bool GameWindow::HandleKey(QObject* target, QKeyEvent* event) {
  // A key is offered to the parents of the widget that has the focus when it does
  // not take it; the game hears each key once, at the first widget it reaches.
  QWidget* first = QApplication::focusWidget();
  if (first == nullptr) first = this;
  if (target != first) return false;
  if (first != this && !isAncestorOf(first)) return false;  // a dialog or the server window

  int code = KeyCode(event);
  if (auto f = handlers_.windowKeyDown) f(code);
  bool inChat = first == chat_ || chat_->isAncestorOf(first);
  if (!inChat) return false;
  if (auto f = handlers_.chatKeyDown) f(code, ShiftBits(event->modifiers()));
  return code == 0;  // the game swallowed the key
}

}  // namespace plat
