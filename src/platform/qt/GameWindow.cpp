#include "platform/qt/GameWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/Surface.h"

namespace plat {

// ---- CanvasView -------------------------------------------------------------------------------

CanvasView::CanvasView(GameWindow* window)
    : QWidget(window), window_(window), frame_(GameWindow::kCanvasWidth, GameWindow::kCanvasHeight,
                                               QImage::Format_RGB32) {
  frame_.fill(Qt::black);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);  // moves without a button held are part of the game too
}

void CanvasView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(0, 0, width(), height()), frame_);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held the canvas keeps the mouse even outside itself; the
  // position is still given in canvas pixels (it may then lie outside the canvas).
  QPoint p = window_->CanvasFromView(event->position());
  if (auto f = window_->Handlers().canvasMouseMove)
    f(GameWindow::ButtonBits(event->buttons()), GameWindow::ShiftBits(event->modifiers()), p.x(), p.y());
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
  QPoint p = window_->CanvasFromView(event->position());
  if (auto f = window_->Handlers().canvasMouseDown)
    f(GameWindow::ButtonBits(event->button()), GameWindow::ShiftBits(event->modifiers()), p.x(), p.y());
}

// ---- GameWindow -------------------------------------------------------------------------------

GameWindow::GameWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle("Tarvelo");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  resize(kWidth, kHeight);

  canvas_ = new CanvasView(this);
  chat_ = new QComboBox(canvas_);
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

  // Centred on the screen, as the window is first placed.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    move(area.x() + static_cast<int>(std::lround(area.width() / 2.0 - kWidth / 2.0)),
         area.y() + static_cast<int>(std::lround(area.height() / 2.0 - kHeight / 2.0)));
  }
  normalPlace_ = pos();
  LayOut();
}

GameWindow::~GameWindow() { qApp->removeEventFilter(this); }

void GameWindow::LayOut() {
  if (fullScreen_) {
    scale_ = std::min(width() / static_cast<double>(kWidth), height() / static_cast<double>(kHeight));
    origin_ = QPointF((width() - kWidth * scale_) / 2.0, (height() - kHeight * scale_) / 2.0);
  } else {
    scale_ = 1.0;
    origin_ = QPointF(0, 0);
  }
  QPointF topLeft = origin_ + QPointF(kCanvasLeft * scale_, kCanvasTop * scale_);
  canvas_->setGeometry(static_cast<int>(std::lround(topLeft.x())), static_cast<int>(std::lround(topLeft.y())),
                       static_cast<int>(std::lround(kCanvasWidth * scale_)),
                       static_cast<int>(std::lround(kCanvasHeight * scale_)));
  SetChatGeometry(chatLeft_, chatTop_, chatWidth_, chatFont_);
}

QPoint GameWindow::CanvasFromView(QPointF p) const {
  double sx = canvas_->width() / static_cast<double>(kCanvasWidth);
  double sy = canvas_->height() / static_cast<double>(kCanvasHeight);
  return QPoint(static_cast<int>(std::floor(p.x() / sx)), static_cast<int>(std::floor(p.y() / sy)));
}

QPoint GameWindow::ViewFromCanvas(int x, int y) const {
  double sx = canvas_->width() / static_cast<double>(kCanvasWidth);
  double sy = canvas_->height() / static_cast<double>(kCanvasHeight);
  return QPoint(static_cast<int>(std::floor((x + 0.5) * sx)), static_cast<int>(std::floor((y + 0.5) * sy)));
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
  QImage& image = canvas_->Frame();
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min({x + w, frame.w, kCanvasWidth}), y1 = std::min({y + h, frame.h, kCanvasHeight});
  if (x1 <= x0 || y1 <= y0) return;
  for (int row = y0; row < y1; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
    const Pixel* src = &frame.px[static_cast<size_t>(row) * static_cast<size_t>(frame.w)];
    for (int col = x0; col < x1; ++col) line[col] = 0xFF000000u | src[col];
  }
  if (!canvas_->isVisible()) return;
  QPoint a = ViewFromCanvas(x0, y0) - QPoint(2, 2);
  QPoint b = ViewFromCanvas(x1, y1) + QPoint(2, 2);
  canvas_->repaint(QRect(a, b));
}

void GameWindow::ShowGameWindow() {
  closing_ = false;
  show();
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
    setGeometry(QRect(normalPlace_, QSize(kWidth, kHeight)));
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

void GameWindow::PutCursorOnCanvas(int x, int y) { QCursor::setPos(canvas_->mapToGlobal(ViewFromCanvas(x, y))); }

void GameWindow::SetChatGeometry(int left, int top, int width, int fontSize) {
  chatLeft_ = left;
  chatTop_ = top;
  chatWidth_ = width;
  chatFont_ = fontSize;
  double sx = canvas_->width() / static_cast<double>(kCanvasWidth);
  QFont font = chat_->font();
  // Font sizes are in points at the classic 96 dots per inch.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize * 96.0 / 72.0 * sx))));
  chat_->setFont(font);
  double sy = canvas_->height() / static_cast<double>(kCanvasHeight);
  chat_->setGeometry(static_cast<int>(std::lround(left * sx)), static_cast<int>(std::lround(top * sy)),
                     std::max(1, static_cast<int>(std::lround(width * sx))), chat_->sizeHint().height());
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

void GameWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

void GameWindow::resizeEvent(QResizeEvent*) { LayOut(); }

void GameWindow::mousePressEvent(QMouseEvent* event) {
  // Only where the canvas does not cover the window; in window pixels.
  QPointF p = (event->position() - origin_) / scale_;
  if (auto f = handlers_.windowMouseDown)
    f(ButtonBits(event->button()), ShiftBits(event->modifiers()), static_cast<int>(std::floor(p.x())),
      static_cast<int>(std::floor(p.y())));
}

void GameWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void GameWindow::mouseReleaseEvent(QMouseEvent*) {
  if (dragging_) {
    dragging_ = false;
    releaseMouse();
  }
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
