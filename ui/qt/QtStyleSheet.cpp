/*
 * Builds the application's style sheet from the skin text followed by the font rules of the
 * registered windows that still exist. SetSkin and Refresh share one state and end in the same
 * rebuild, so a window added in between gets its rules at the next Refresh.
 */
#include "ui/qt/QtStyleSheet.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

struct TState {
  QString Skin;
  std::vector<QPointer<QWidget>> Windows;
};

TState& State() {
  static TState state;
  return state;
}

QString FontRule(const QString& ASelector, const QFont& AFont) {
  // pixelSize is -1 for a font sized in points, so the unit follows the way the font was set.
  const QString size = AFont.pixelSize() > 0 ? QStringLiteral("%1px").arg(AFont.pixelSize())
                                             : QStringLiteral("%1pt").arg(AFont.pointSizeF());
  return QStringLiteral("%1 { font-family: \"%2\"; font-size: %3; font-weight: %4; text-decoration: %5; }\n")
      .arg(ASelector, AFont.family(), size, AFont.bold() ? "bold" : "normal", AFont.underline() ? "underline" : "none");
}

}  // namespace

void TQtStyleSheet::SetSkin(const QString& ASkin) {
  State().Skin = ASkin;
  if (!qApp) return;
  if (ASkin.isEmpty())
    qApp->setStyleSheet(QString());
  else
    Refresh();
}

const QString& TQtStyleSheet::Skin() { return State().Skin; }

void TQtStyleSheet::AddWindow(QWidget* AWindow) { State().Windows.emplace_back(AWindow); }

void TQtStyleSheet::Refresh() {
  TState& state = State();
  // Windows that went are dropped here, the next time the sheet is built.
  state.Windows.erase(std::remove(state.Windows.begin(), state.Windows.end(), nullptr), state.Windows.end());
  if (state.Skin.isEmpty() || !qApp) return;
  QString sheet = state.Skin;
  for (const QPointer<QWidget>& window : state.Windows)
    if (window) sheet += DesignFontRules(window);
  // Setting a sheet restyles every widget, so an equal one is not set again.
  if (qApp->styleSheet() != sheet) qApp->setStyleSheet(sheet);
}

QString TQtStyleSheet::DesignFontRules(QWidget* AWindow) {
  // A control's own rule names the window too, so it is the more specific one and wins.
  const QString window = QLatin1Char('#') + AWindow->objectName();
  // For a window named Main the selector is "#Main, #Main QWidget".
  QString rules = FontRule(window + QStringLiteral(", ") + window + QStringLiteral(" QWidget"), AWindow->font());
  for (QWidget* control : AWindow->findChildren<QWidget*>()) {
    // Without a font of its own a control is covered by the window's rule; without a name no #
    // selector can reach it.
    if (!control->testAttribute(Qt::WA_SetFont) || control->objectName().isEmpty()) continue;
    rules += FontRule(window + QStringLiteral(" #") + control->objectName(), control->font());
  }
  return rules;
}
