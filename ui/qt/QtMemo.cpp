/*
 * A plain-text editor whose text has Windows line ends for the caller and "\n" inside Qt; SetText
 * and Text convert between the two.
 */
#include "ui/qt/QtMemo.h"

TQtMemo::TQtMemo(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
  FMemo = Make<QPlainTextEdit>(AName);
}

std::string TQtMemo::Text() const {
  // Text set with a lone "\n" or "\r" therefore comes back with "\r\n".
  return FMemo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
}

void TQtMemo::SetText(const std::string& AText) {
  // Qt breaks lines at "\n" alone; a lone "\r" breaks one on Windows too.
  QString text = QString::fromStdString(AText);
  // The pairs go first: replacing "\r" first would turn "a\r\nb" into "a\n\nb", with an empty line
  // between.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  FMemo->setPlainText(text);
}

void TQtMemo::SetWordWrap(bool AWordWrap) {
  FMemo->setLineWrapMode(AWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // When wrapping, a word too long for the line is broken inside.
  FMemo->setWordWrapMode(AWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
}

void TQtMemo::SetVerticalScrollBarOnly() {
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
