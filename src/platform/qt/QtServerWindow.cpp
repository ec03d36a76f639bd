/*
 * Builds the host's server window from Qt widgets and lets the game fill it through text setters.
 * The constructor lays out a fixed-size client area: a top bar with a copy button, a header label
 * for each column, rows 1 to kRows of cell labels held in cells_, a status label, and a menu whose
 * only enabled item is the exit. The copy button and the exit item reach onCopyClicked and
 * onExitMenu through lambdas that first check the shared alive_ flag. ServerFrame reports a close
 * by the user through its owner pointer. Close clears that pointer with Forget, then hides the
 * frame and deletes it later; every setter tests frame_ first, so after Close they do nothing.
 */
#include "platform/qt/QtServerWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

namespace plat {

namespace {

// The size of the area below the menu bar, and every position below is in its pixels; for example,
// the status label at y 192 with height 25 ends at 217, inside the 240.
constexpr int kClientWidth = 681, kClientHeight = 240;
const QColor kLightGreen(0xC0, 0xFF, 0xC0);
const QColor kLightOrange(0xFF, 0xE0, 0xC0);

// One column of the slot table: its header caption, and the left edge and width shared by its
// header and by every cell below it.
struct Column {
  const char* caption;
  int x, width;
};
// NO, NAME, PORT, MSG, IP, COMMAND, DATA, TMP
constexpr Column kColumnLayout[QtServerWindow::kColumns] = {
    {"NO", 16, 25},   {"NAME", 40, 120},    {"PORT", 160, 81}, {"MSG", 240, 137},
    {"IP", 376, 80},  {"COMMAND", 456, 89}, {"DATA", 544, 89}, {"TMP", 632, 40},
};

// Each widget gets its own copy of this 12-pixel font, and SetHint starts from it again each time,
// so a short hint returns to full size after a long one.
QFont SmallFont() {
  QFont f("IPAPGothic");
  f.setPixelSize(12);
  return f;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  label->setFont(SmallFont());
  return label;
}

// Both the Window and Base roles are set, since labels paint Window and line edits paint Base;
// without background fill a label stays transparent.
void Paint(QWidget* w, const QColor& background, const QColor& text) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, background);
  pal.setColor(QPalette::Base, background);
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Text, text);
  w->setPalette(pal);
}

// The text boxes all sit on the top bar at y 0, frameless and light green; only x and width vary.
QLineEdit* MakeTextBox(QWidget* parent, int x, int w) {
  auto* box = new QLineEdit(parent);
  box->setGeometry(x, 0, w, 17);
  box->setFont(SmallFont());
  box->setFrame(false);
  Paint(box, kLightGreen, Qt::black);
  return box;
}

}  // namespace

// Accepting lets the window close; the owner hears of it only while owner_ is set, so not after
// Forget.
void ServerFrame::closeEvent(QCloseEvent* event) {
  event->accept();
  if (owner_)
    if (auto f = owner_->onUserClosed) f();
}

// Only a press that includes the right button opens the menu, at the pointer's screen position;
// exec returns when the menu closes.
void ServerFrame::mousePressEvent(QMouseEvent* event) {
  if (owner_ && (event->buttons() & Qt::RightButton) && owner_->menu_)
    owner_->menu_->exec(event->globalPosition().toPoint());
}

QtServerWindow::QtServerWindow() : frame_(new ServerFrame(this)) {
  ServerFrame* frame = frame_;
  frame->setWindowTitle("Server - 0 Clients");
  auto* client = new QWidget(frame);
  client->setFixedSize(kClientWidth, kClientHeight);
  frame->setCentralWidget(client);

  // Top bar.
  MakeLabel(client, "ホストのIPアドレス", 32, 0, 97, 17);
  ip_ = MakeTextBox(client, 136, 97);
  auto* copy = new QPushButton("COPY", client);
  copy->setGeometry(240, 0, 57, 17);
  copy->setFont(SmallFont());
  MakeLabel(client, "ホスト名", 296, 0, 57, 17);
  name_ = MakeTextBox(client, 352, 97);
  hint_ = MakeLabel(client, "", 448, 0, 121, 17);
  hint_->setFrameStyle(QFrame::Box | QFrame::Plain);

  // Header row and the nine slot rows.
  for (int c = 0; c < kColumns; ++c) {
    QLabel* head = MakeLabel(client, kColumnLayout[c].caption, kColumnLayout[c].x, 24, kColumnLayout[c].width, 16);
    head->setAlignment(Qt::AlignCenter);
    Paint(head, Qt::black, Qt::green);
    for (int row = 1; row <= kRows; ++row) {
      // The top of row r is 40 + 16*(r-1): row 1 is at 40 and row 9 at 168, so the last row ends
      // at 184, above the status label at 192.
      QLabel* cell = MakeLabel(client, "", kColumnLayout[c].x, 40 + 16 * (row - 1), kColumnLayout[c].width, 16);
      // Rows 1 to 4 are white and rows 5 to 9 light orange.
      Paint(cell, row <= 4 ? QColor(Qt::white) : kLightOrange, Qt::black);
      // Index 0 of cells_ stays null because rows are numbered from 1; SetCell and Cell rely on
      // this.
      cells_[static_cast<size_t>(row)][static_cast<size_t>(c)] = cell;
    }
  }
  status_ = MakeLabel(client, "", 16, 192, 361, 25);
  status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  // The menu: the two port settings were never offered, only the exit works.
  menu_ = frame->menuBar()->addMenu("サーバー(&S)");
  menu_->addAction("接続待機ポートの設定...")->setEnabled(false);
  menu_->addAction("クライアントの強制切断")->setEnabled(false);
  menu_->addSeparator();
  QAction* exit = menu_->addAction("終了");

  // Each lambda gets its own copy. The destructor sets the flag false before closing, so a click
  // handled while the frame still waits for deletion calls nothing through the freed this.
  std::shared_ptr<bool> alive = alive_;
  QObject::connect(copy, &QPushButton::clicked, frame, [this, alive] {
    if (*alive)
      if (auto f = onCopyClicked) f();
  });
  QObject::connect(exit, &QAction::triggered, frame, [this, alive] {
    if (*alive)
      if (auto f = onExitMenu) f();
  });
  frame->adjustSize();
}

QtServerWindow::~QtServerWindow() {
  *alive_ = false;
  // Runs after alive_ is cleared, so no button or menu callback can fire while the frame is hidden
  // and scheduled for deletion.
  Close();
}

void QtServerWindow::SetCaption(const std::string& text) {
  if (frame_) frame_->setWindowTitle(QString::fromStdString(text));
}

void QtServerWindow::SetCell(int row, int column, const std::string& text) {
  // Rows outside 1..kRows and columns outside 0..kColumns-1 are ignored, as is any call after
  // Close.
  if (row < 1 || row > kRows || column < 0 || column >= kColumns || !frame_) return;
  cells_[static_cast<size_t>(row)][static_cast<size_t>(column)]->setText(QString::fromStdString(text));
}

std::string QtServerWindow::Cell(int row, int column) const {
  // The same bounds apply here: such a cell, or a call after Close, reads as an empty string.
  if (row < 1 || row > kRows || column < 0 || column >= kColumns || !frame_) return {};
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)]->text().toStdString();
}

void QtServerWindow::SetIpText(const std::string& text) {
  if (frame_) ip_->setText(QString::fromStdString(text));
}

std::string QtServerWindow::IpText() const { return frame_ ? ip_->text().toStdString() : std::string(); }

void QtServerWindow::SetNameText(const std::string& text) {
  if (frame_) name_->setText(QString::fromStdString(text));
}

void QtServerWindow::SetHint(const std::string& text) {
  if (!frame_) return;
  // The hint box is narrow: a long hint is set in a smaller size so that it fits.
  QString hint = QString::fromStdString(text);
  QFont font = SmallFont();
  // The font shrinks one pixel at a time until the text fits the box width less 4. The box is 121
  // wide, so the limit is 117: a hint of 130 pixels at size 12 tries 11, then 10, and so on,
  // stopping at the first size under the limit or at 8 whatever the width.
  while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(hint) > hint_->width() - 4)
    font.setPixelSize(font.pixelSize() - 1);
  hint_->setFont(font);
  hint_->setText(hint);
}

void QtServerWindow::SetStatus(const std::string& text) {
  if (frame_) status_->setText(QString::fromStdString(text));
}

void QtServerWindow::Show() {
  if (!frame_) return;
  frame_->show();
  frame_->raise();
}

void QtServerWindow::Close() {
  if (!frame_) return;
  ServerFrame* frame = frame_;
  // frame_ is cleared first, so a second Close, or the destructor after Close, returns at once.
  frame_ = nullptr;
  if (!QCoreApplication::instance()) return;  // the process is ending
  // From here on the frame's events no longer reach this object, which may be destroyed before the
  // deferred deletion runs.
  frame->Forget();
  frame->hide();
  frame->deleteLater();  // this may run inside one of the window's own events
}

}  // namespace plat
