// The main window: borderless, 640 x 480, black, with the canvas at (21, 26) and
// the chat combo box on the canvas.
//
// The window shows the last frame the game handed over; it never draws anything of
// its own. In full screen the whole 640 x 480 picture is scaled to fill the screen
// with its aspect kept (black bars); the canvas, the combo box and the mouse are
// scaled and mapped back accordingly, so the game always sees window and canvas
// pixels. On a high-DPI screen Qt scales by a whole number (see main.cpp) and the
// picture is drawn nearest-neighbour.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "platform/Platform.h"

struct Surface;

namespace plat {

class GameWindow;

class CanvasView : public QWidget {
 public:
  explicit CanvasView(GameWindow* window);
  QImage& Frame() { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  GameWindow* window_;
  QImage frame_;
};

class GameWindow : public QWidget {
 public:
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr int kCanvasLeft = 21, kCanvasTop = 26, kCanvasWidth = 598, kCanvasHeight = 428;

  GameWindow();
  ~GameWindow() override;

  void SetHandlers(InputHandlers handlers) { handlers_ = std::move(handlers); }
  const InputHandlers& Handlers() const { return handlers_; }

  // Copies the rectangle of the frame and repaints it on screen before returning.
  void Present(const Surface& frame, int x, int y, int w, int h);
  void ShowGameWindow();
  void CloseGameWindow();
  void Position(int& left, int& top) const;
  void SetFullScreenMode(bool on);
  void BeginDrag();
  void PutCursorOnCanvas(int x, int y);

  // The combo box TEX_Chat.
  QComboBox* Chat() { return chat_; }
  void SetChatGeometry(int left, int top, int width, int fontSize);
  void AddChatItem(const QString& text);

  // Canvas pixels from a point in the canvas widget, and the reverse.
  QPoint CanvasFromView(QPointF p) const;
  QPoint ViewFromCanvas(int x, int y) const;

  static int ButtonBits(Qt::MouseButtons buttons);
  static int ShiftBits(Qt::KeyboardModifiers modifiers);
  static int KeyCode(const QKeyEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  bool HandleKey(QObject* target, QKeyEvent* event);

  InputHandlers handlers_;
  CanvasView* canvas_;
  QComboBox* chat_;
  double scale_ = 1.0;   // window pixels to screen pixels (1 unless full screen)
  QPointF origin_;       // where the 640 x 480 picture starts inside the widget
  int chatLeft_ = 0, chatTop_ = 0, chatWidth_ = 100, chatFont_ = 9;
  bool fullScreen_ = false;
  QPoint normalPlace_;
  bool dragging_ = false;  // moving the window by hand where the window system cannot
  QPoint dragOffset_;
  bool closing_ = false;
};

}  // namespace plat
