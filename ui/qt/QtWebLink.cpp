#include "ui/qt/QtWebLink.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

void TQtLinkLabel::paintEvent(QPaintEvent* AEvent) {
  QLabel::paintEvent(AEvent);
  if (!hasFocus()) return;
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.backgroundColor = palette().color(backgroundRole());
  const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
  const QRect shown = style()->itemTextRect(fontMetrics(), contentsRect(), flags, isEnabled(), text());
  // A pixel clear of the text where the label has room for it.
  option.rect = shown.adjusted(-1, -1, 1, 1) & rect();
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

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
