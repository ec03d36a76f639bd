// The main window: borderless, black, showing the game's 640 x 480 picture with the
// canvas at (21, 26) and the chat combo box on the canvas.
//
// The window shows the last frame the game handed over; it never draws anything of
// its own. It is painted in device pixels: each game pixel is a whole block of them
// at the size the player chose (see WindowPlacement.h), in a window or centred in full
// screen, so that the picture stays sharp on any screen, high-DPI ones included. The
// mouse is mapped back through the same numbers, so the game always sees window and
// canvas pixels.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "platform/Platform.h"
#include "platform/WindowPlacement.h"

struct Surface;

namespace plat {

class GameWindow : public QWidget {
 public:
  static constexpr int kWidth = kPictureWidth, kHeight = kPictureHeight;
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

  // The window's size: 1, 2, 3, ... times, or 0 for the largest that fits comfortably.
  void SetWindowSize(int size);
  int WindowSize() const { return size_; }
  int LargestWindowSize() const;
  void SetSmoothFill(bool on);
  bool SmoothFill() const { return smoothFill_; }

  // The combo box TEX_Chat.
  QComboBox* Chat() { return chat_; }
  void SetChatGeometry(int left, int top, int width, int fontSize);
  void AddChatItem(const QString& text);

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
  double Ratio() const;
  // Lays the picture out for the window's present size and mode and rebuilds the
  // enlarged canvas.
  void LayOut();
  // The window's size in the normal (not full-screen) mode for the present choice.
  QSize NormalSize() const;
  void ApplyNormalSize();
  void Enlarge(int x0, int y0, int x1, int y1);
  // Picture pixels under a mouse position (logical pixels of the widget).
  QPoint PictureAt(QPointF p) const;
  QRect LogicalRectOfCanvas(int x0, int y0, int x1, int y1) const;
  bool HandleKey(QObject* target, QKeyEvent* event);

  InputHandlers handlers_;
  QComboBox* chat_;
  QImage frame_;      // the canvas as the game last presented it, 598 x 428
  QImage enlarged_;   // the canvas with each game pixel made a block of n x n pixels
  int enlargedBy_ = 1;
  Placement place_;
  int size_ = 0;            // the player's choice (0: the largest that fits)
  bool smoothFill_ = false;
  int chatLeft_ = 0, chatTop_ = 0, chatWidth_ = 100, chatFont_ = 9;
  bool fullScreen_ = false;
  QPoint normalPlace_;
  bool placed_ = false;     // shown at least once (placed by the game, not centred any more)
  QPointF exactMouse_;           // the last mouse position as the window heard it
  bool exactMouseValid_ = false;
  bool pressOnCanvas_ = false;  // the buttons held went down on the canvas: it keeps the mouse
  bool dragging_ = false;  // moving the window by hand where the window system cannot
  QPoint dragOffset_;
  bool closing_ = false;
};

}  // namespace plat
