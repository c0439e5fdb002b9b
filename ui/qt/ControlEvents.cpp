/*
 * Sorts a widget's mouse and key events to four methods, which run the widget's own handling
 * through ABase and call the control's handlers around it. FPressed ties a left release to its
 * press, and FReplacedKeys ties a key's release to what OnKeyPress made of its press. A handler
 * may destroy the widget and this object with it, so after such a call members are touched only
 * once a QPointer shows the widget still exists.
 */
#include "ui/qt/ControlEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cctype>

#include "ui/EventHandler.h"

TControlEvents::TControlEvents(IControl& AControl, bool AClickable) : FControl(AControl), FClickable(AClickable) {}

void TControlEvents::Click() {
  if (FControl.OnClick) RunEventHandler(FControl.OnClick);
}

bool TControlEvents::Dispatch(QWidget* AWidget, QEvent* AEvent, TBaseEvent ABase) {
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a double click; taken as a press, it lets the
    // second release click too.
    case QEvent::MouseButtonDblClick:
      return MousePress(AWidget, static_cast<QMouseEvent*>(AEvent), ABase);
    case QEvent::MouseButtonRelease:
      return MouseRelease(AWidget, static_cast<QMouseEvent*>(AEvent), ABase);
    case QEvent::KeyPress:
      return KeyPress(AWidget, static_cast<QKeyEvent*>(AEvent), ABase);
    case QEvent::KeyRelease:
      return KeyRelease(AWidget, static_cast<QKeyEvent*>(AEvent), ABase);
    default:
      return ABase(AWidget, AEvent);
  }
}

bool TControlEvents::MousePress(QWidget* AWidget, QMouseEvent* AEvent, TBaseEvent ABase) {
  const QPointer<QWidget> alive(AWidget);
  ABase(AWidget, AEvent);
  if (!alive) return true;
  if (AEvent->button() == Qt::LeftButton) FPressed = true;
  if (FControl.OnMouseDown) RunEventHandler(FControl.OnMouseDown);
  // A window message goes to the control under the mouse and no further:
  // Qt would pass an unused press on to the parent (a page's OnMouseDown).
  AEvent->accept();
  return true;
}

bool TControlEvents::MouseRelease(QWidget* AWidget, QMouseEvent* AEvent, TBaseEvent ABase) {
  // Cleared before the base or a handler runs, so one press can make at most one click.
  const bool pressed = std::exchange(FPressed, false);
  const QPointer<QWidget> alive(AWidget);
  ABase(AWidget, AEvent);
  if (!alive) return true;
  if (AEvent->button() == Qt::LeftButton) {
    // Qt keeps sending the mouse to the pressed widget, so the release may lie outside: in a
    // widget 100 wide, x 99 clicks and x 100 does not.
    if (FClickable && pressed && AWidget->rect().contains(AEvent->position().toPoint())) Click();
    if (alive && FControl.OnAfterMessage) RunEventHandler([this] { FControl.OnAfterMessage(WinMsg::LButtonUp, 0); });
  }
  if (alive) AEvent->accept();
  return true;
}

bool TControlEvents::KeyPress(QWidget* AWidget, QKeyEvent* AEvent, TBaseEvent ABase) {
  char typed = 0;
  // A key the focused child left unused travels on to its parents: not theirs.
  if (!AWidget->hasFocus() || !FControl.OnKeyPress || !TypedCharOf(*AEvent, typed)) {
    // Drops what an earlier press of this key left behind; otherwise its release would be
    // swallowed or changed although this press was not.
    FReplacedKeys.erase(AEvent->key());
    return ABase(AWidget, AEvent);
  }
  // The handler edits typed in place; comparing it with this copy chooses between passing the
  // event on, swallowing it and sending another key.
  const char original = typed;
  const QPointer<QWidget> alive(AWidget);
  RunEventHandler([this, &typed] { FControl.OnKeyPress(typed); });
  if (!alive) return true;
  if (typed == original) {
    FReplacedKeys.erase(AEvent->key());
    return ABase(AWidget, AEvent);
  }
  if (typed == 0) {
    FReplacedKeys[AEvent->key()] = 0;
    AEvent->accept();
    return true;
  }
  // If 'a' became 'B', the widget gets Key_B with the text "B", and the map holds Key_A to Key_B,
  // so releasing A is delivered as a release of B.
  const int key = QtKeyOfChar(typed);
  FReplacedKeys[AEvent->key()] = key;
  QKeyEvent replaced(QEvent::KeyPress, key, AEvent->modifiers(), QString(QChar::fromLatin1(typed)),
                     AEvent->isAutoRepeat(), AEvent->count());
  const bool handled = ABase(AWidget, &replaced);
  AEvent->setAccepted(replaced.isAccepted());
  return handled;
}

bool TControlEvents::KeyRelease(QWidget* AWidget, QKeyEvent* AEvent, TBaseEvent ABase) {
  // Read before the base runs, since the widget's own handling may move the focus.
  const bool focused = AWidget->hasFocus();
  const QPointer<QWidget> alive(AWidget);
  bool handled = true;
  const auto replaced = FReplacedKeys.find(AEvent->key());
  if (!focused || replaced == FReplacedKeys.end()) {
    handled = ABase(AWidget, AEvent);
  } else {
    // Copied out first, because the erase below invalidates the iterator.
    const int key = replaced->second;
    // An auto-repeat release comes back with a press; the last one ends the key.
    if (!AEvent->isAutoRepeat()) FReplacedKeys.erase(replaced);
    if (key == 0) {
      AEvent->accept();
    } else {
      QKeyEvent release(QEvent::KeyRelease, key, AEvent->modifiers(), QString(), AEvent->isAutoRepeat(),
                        AEvent->count());
      handled = ABase(AWidget, &release);
      AEvent->setAccepted(release.isAccepted());
    }
  }
  // Windows repeats only the key-down of a held key, so only the real release counts.
  const int virtualKey = VirtualKeyOfQtKey(AEvent->key());
  // Judged by the key really released, not its replacement: an Enter whose '\r' was swallowed
  // still reports 0x0D. Tab has a virtual key too but is not reported.
  const bool reported = virtualKey == VirtualKey::Return || virtualKey == VirtualKey::Space;
  if (alive && focused && reported && !AEvent->isAutoRepeat() && FControl.OnAfterMessage)
    RunEventHandler([this, virtualKey] { FControl.OnAfterMessage(WinMsg::KeyUp, virtualKey); });
  return handled;
}

bool TypedCharOf(const QKeyEvent& AKey, char& AChar) {
  switch (AKey.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      AChar = '\r';
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;
    case Qt::Key_Escape:
      AChar = '\x1b';
      return true;
    case Qt::Key_Backspace:
      AChar = '\b';
      return true;
    default:
      break;
  }
  // Beyond ASCII a character has no single byte to hand over.
  const QString text = AKey.text();
  // Keys without text, such as Shift, and characters like U+00E9 end here, so KeyPress hands them
  // to the widget without asking OnKeyPress.
  if (text.size() != 1 || text.at(0).unicode() == 0 || text.at(0).unicode() > 0x7f) return false;
  AChar = static_cast<char>(text.at(0).unicode());
  return true;
}

// A letter loses its case here: 'a' (0x61) gives 0x41, which is Key_A, and the caller carries the
// case in the event's text. The cast keeps toupper defined where char is signed and negative.
int QtKeyOfChar(char AChar) {
  switch (AChar) {
    case '\r':
      return Qt::Key_Return;
    case '\t':
      return Qt::Key_Tab;
    case '\x1b':
      return Qt::Key_Escape;
    case '\b':
      return Qt::Key_Backspace;
    default:
      // Qt numbers the printable ASCII keys by their upper-case character.
      return std::toupper(static_cast<unsigned char>(AChar));
  }
}

int QtKeyOfVirtualKey(int AVirtualKey) {
  switch (AVirtualKey) {
    case VirtualKey::Tab:
      return Qt::Key_Tab;
    case VirtualKey::Return:
      return Qt::Key_Return;
    case VirtualKey::Space:
      return Qt::Key_Space;
    default:
      // Letters and digits share their numbers with Qt.
      return AVirtualKey;
  }
}

// Both Enter keys fold into one virtual key, so KeyRelease needs a single comparison for them.
int VirtualKeyOfQtKey(int AKey) {
  switch (AKey) {
    case Qt::Key_Tab:
      return VirtualKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VirtualKey::Return;
    case Qt::Key_Space:
      return VirtualKey::Space;
    default:
      return 0;
  }
}
