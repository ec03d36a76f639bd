// The host's server window without a screen: its slot table, top bar and labels kept
// in memory so that tests can read what the host would see.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/Platform.h"

namespace plat {

class HeadlessServerWindow : public ServerWindow {
 public:
  // Called with the window when it is destroyed (the platform forgets it then).
  explicit HeadlessServerWindow(std::function<void(HeadlessServerWindow*)> onGone = {});
  ~HeadlessServerWindow() override;

  void SetCaption(const std::string& text) override { caption_ = text; }
  void SetCell(int row, int column, const std::string& text) override;
  std::string Cell(int row, int column) const override;
  void SetIpText(const std::string& text) override { ip_ = text; }
  std::string IpText() const override { return ip_; }
  void SetNameText(const std::string& text) override { name_ = text; }
  void SetHint(const std::string& text) override { hint_ = text; }
  void SetStatus(const std::string& text) override { status_ = text; }
  void Show() override { shown_ = true; }
  void Close() override;

  // What the window shows.
  const std::string& Caption() const { return caption_; }
  const std::string& NameText() const { return name_; }
  const std::string& Hint() const { return hint_; }
  const std::string& Status() const { return status_; }
  bool Shown() const { return shown_; }
  bool Closed() const { return closed_; }

  static constexpr int kRows = 9, kColumns = 8;

 private:
  std::array<std::array<std::string, kColumns>, kRows + 1> cells_{};
  std::string caption_, ip_, name_, hint_, status_;
  bool shown_ = false, closed_ = false;
  std::function<void(HeadlessServerWindow*)> onGone_;
};

}  // namespace plat
