#include "ui/qt/QtWebLink.h"

TQtWebLink::TQtWebLink(TQtPlace APlace, const std::string& AName) : TQtLabelBase(std::move(APlace), AName) {
  SetCursor(TCursorKind::crHandPoint);
  // A link is reached with Tab, as in a browser, so that Enter and Space can follow it.
  FLabel->setFocusPolicy(Qt::StrongFocus);
  QPalette palette = FLabel->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 238));
  FLabel->setPalette(palette);
  SetFont(Font());
}

void TQtWebLink::SetFont(const TFontSpec& AFont) {
  TFontSpec font = AFont;
  font.Underline = true;
  TQtLabelBase::SetFont(font);
}
