/*
 * Keeps in memory what the host's server window would show, so tests can read it back. The slot
 * table uses rows 1 to kRows and columns 0 to kColumns-1. The destructor reports the window's end
 * through the optional callback.
 */
#include "platform/headless/HeadlessServerWindow.h"

namespace plat {

HeadlessServerWindow::HeadlessServerWindow(std::function<void(HeadlessServerWindow*)> onGone)
    : onGone_(std::move(onGone)) {}

HeadlessServerWindow::~HeadlessServerWindow() {
  if (onGone_) onGone_(this);
}

void HeadlessServerWindow::SetCell(int row, int column, const std::string& text) {
  // Rows count from 1, which is why cells_ holds kRows+1 rows and row 0 is never written. A cell
  // outside the table is silently ignored here and reads back as an empty string below.
  if (row < 1 || row > kRows || column < 0 || column >= kColumns) return;
  cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

std::string HeadlessServerWindow::Cell(int row, int column) const {
  if (row < 1 || row > kRows || column < 0 || column >= kColumns) return {};
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void HeadlessServerWindow::Close() {
  shown_ = false;
  closed_ = true;
}

}  // namespace plat
