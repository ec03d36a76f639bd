// The host's server window: a top bar with the address and name of this machine, a
// slot table of nine rows and eight columns, a status label and a menu.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <array>

#include "platform/Platform.h"

namespace plat {

class ServerFrame;

class QtServerWindow : public ServerWindow {
 public:
  QtServerWindow();
  ~QtServerWindow() override;

  void SetCaption(const std::string& text) override;
  void SetCell(int row, int column, const std::string& text) override;
  std::string Cell(int row, int column) const override;
  void SetIpText(const std::string& text) override;
  std::string IpText() const override;
  void SetNameText(const std::string& text) override;
  void SetHint(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  void Show() override;
  void Close() override;

  static constexpr int kRows = 9, kColumns = 8;

 private:
  friend class ServerFrame;
  QPointer<ServerFrame> frame_;
  QLineEdit* ip_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* menu_ = nullptr;
  std::array<std::array<QLabel*, kColumns>, kRows + 1> cells_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The Qt window itself; it reports a close by the user and pops up the menu on a
// right click.
class ServerFrame : public QMainWindow {
 public:
  explicit ServerFrame(QtServerWindow* owner) : owner_(owner) {}
  void Forget() { owner_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QtServerWindow* owner_;
};

}  // namespace plat
