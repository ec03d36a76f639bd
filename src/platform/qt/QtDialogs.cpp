// The modal dialogs of the Qt platform: message boxes and the popup menu.
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>

#include "platform/qt/QtPlatform.h"

namespace plat {

namespace {

// Dialogs are owned by the active window only while it is visible; otherwise they have no parent
// and stand on their own.
QWidget* DialogOwner() {
  QWidget* active = QApplication::activeWindow();
  return active && active->isVisible() ? active : nullptr;
}

// Adds the items in order and skips hidden ones. A caption "-" becomes a separator, and an item
// with a submenu becomes a submenu filled by recursion, so its own id is never returned.
void AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
  // One group per menu level is made at the first radio item, so all radio items of that level
  // exclude each other, even across separators; the menu owns the group.
  QActionGroup* radios = nullptr;  // radio items of one menu are exclusive
  for (const MenuItem& item : items) {
    if (!item.visible) continue;
    if (item.caption == "-") {
      menu->addSeparator();
      continue;
    }
    QString caption = QString::fromStdString(item.caption);
    if (!item.submenu.empty()) {
      QMenu* sub = menu->addMenu(caption);
      sub->setEnabled(item.enabled);
      AddItems(sub, item.submenu);
      continue;
    }
    QAction* action = menu->addAction(caption);
    action->setData(item.id);
    action->setEnabled(item.enabled);
    if (item.radio) {
      if (!radios) {
        radios = new QActionGroup(menu);
        radios->setExclusive(true);
      }
      action->setCheckable(true);
      action->setChecked(item.checked);
      radios->addAction(action);
    } else if (item.checkable || item.checked) {
      action->setCheckable(true);
      action->setChecked(item.checked);
    }
  }
}

}  // namespace

// Warning and Exclamation share one icon. Any answer other than Ok, including Escape or closing
// the box, gives Cancel.
MsgResult QtPlatform::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) {
  QMessageBox box(DialogOwner());
  box.setText(QString::fromStdString(text));
  box.setWindowTitle(QString::fromStdString(title));
  switch (icon) {
    case MsgIcon::Warning:
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
  }
  if (buttons == MsgButtons::OkCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

int QtPlatform::PopupMenu(const std::vector<MenuItem>& items) {
  QMenu menu(DialogOwner());
  AddItems(&menu, items);
  QAction* chosen = menu.exec(QCursor::pos());
  // Gives the chosen item's id, or -1 when the menu is dismissed or the action carries no id.
  return chosen && chosen->data().isValid() ? chosen->data().toInt() : -1;
}

}  // namespace plat
