#include "ui/qt/QtPlacement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

void CentreOnScreen(QWidget& AWindow) {
  const QScreen* screen = AWindow.screen();
  if (!screen) return;
  // A window that has never shown has no frame yet: its client area stands for it.
  const QRect area = screen->availableGeometry();
  const QSize frame = AWindow.frameGeometry().size();
  AWindow.move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

void CentreOnWindow(QWidget& AWindow, QWidget& AMain) {
  // The window's frame does not exist before it shows, so it is taken to be
  // the same as the main window's.
  const QRect main = AMain.geometry();
  const QPoint frameOffset = main.topLeft() - AMain.frameGeometry().topLeft();
  QPoint topLeft(main.x() + (main.width() - AWindow.width()) / 2, main.y() + (main.height() - AWindow.height()) / 2);
  topLeft -= frameOffset;
  if (const QScreen* screen = AMain.screen()) {
    const QRect area = screen->availableGeometry();
    // Inside the work area, so that no panel covers its buttons; one larger
    // than the area keeps its caption on the screen.
    const QSize frame = AWindow.isVisible() ? AWindow.frameGeometry().size()
                                            : AWindow.size() + (AMain.frameGeometry().size() - AMain.size());
    topLeft.setX(std::max(std::min(topLeft.x(), area.right() + 1 - frame.width()), area.left()));
    topLeft.setY(std::max(std::min(topLeft.y(), area.bottom() + 1 - frame.height()), area.top()));
  }
  AWindow.move(topLeft);
  AWindow.winId();
  if (AWindow.windowHandle() && AMain.windowHandle()) AWindow.windowHandle()->setTransientParent(AMain.windowHandle());
}
