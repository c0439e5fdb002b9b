// The wizard's modal questions and warnings. Each goes through a replaceable
// handler so that tests can answer them; the real ones are message boxes centred
// on the given window. UI thread only.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// True when the user answered Yes.
bool AskYesNo(QWidget* parent, const QString& text);
// Returns when the user has closed the box.
void ShowWarning(QWidget* parent, const QString& text);

using TYesNoHandler = std::function<bool(QWidget* parent, const QString& text)>;
using TWarningHandler = std::function<void(QWidget* parent, const QString& text)>;

// Replace the boxes (null restores the real ones); each returns the previous handler.
TYesNoHandler SetYesNoHandler(TYesNoHandler handler);
TWarningHandler SetWarningHandler(TWarningHandler handler);
