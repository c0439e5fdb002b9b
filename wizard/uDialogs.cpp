/*
 * Shows modal questions and warnings, or passes them to a handler when one is set. The two
 * handlers live in function-local statics; the setters swap them and the show functions look them
 * up at each call.
 */
#include "wizard/uDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

#include "wizard/uApplication.h"

namespace {

// Returned by reference, so that SetYesNoHandler can replace the stored handler itself.
TYesNoHandler& YesNoHandler() {
  static TYesNoHandler handler;
  return handler;
}

TWarningHandler& WarningHandler() {
  static TWarningHandler handler;
  return handler;
}

QString BoxTitle(QWidget* parent) {
  // A missing parent or one without a title falls back to the application's title.
  if (parent && !parent->windowTitle().isEmpty()) return parent->windowTitle();
  return TApplication::Title();
}

}  // namespace

bool AskYesNo(QWidget* parent, const QString& text) {
  if (YesNoHandler()) return YesNoHandler()(parent, text);
  QMessageBox box(QMessageBox::Question, BoxTitle(parent), text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void ShowWarning(QWidget* parent, const QString& text) {
  if (WarningHandler()) {
    WarningHandler()(parent, text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, BoxTitle(parent), text, QMessageBox::Ok, parent);
  box.exec();
}

// The previous handler is handed back so that a caller can put it back later.
TYesNoHandler SetYesNoHandler(TYesNoHandler handler) { return std::exchange(YesNoHandler(), std::move(handler)); }

TWarningHandler SetWarningHandler(TWarningHandler handler) {
  return std::exchange(WarningHandler(), std::move(handler));
}
