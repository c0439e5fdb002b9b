#include "ui/qt/QtLabelBase.h"

QString LabelDisplayText(const std::string& ACaption, bool AShowAccelChar) {
  const QString caption = QString::fromStdString(ACaption);
  if (!AShowAccelChar) return caption;
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) != QLatin1Char('&')) {
      shown += caption.at(i);
    } else if (i + 1 < caption.size()) {
      // The marked character itself, which is "&" again for "&&".
      shown += caption.at(++i);
    }
  }
  return shown;
}

void AutoSizeLabel(QLabel& ALabel) {
  // The size the label draws with: the skin's sheet may set its font and padding.
  ALabel.ensurePolished();
  if (ALabel.wordWrap())
    ALabel.resize(ALabel.width(), ALabel.heightForWidth(ALabel.width()));
  else
    ALabel.adjustSize();
}
