// A label that shows a web address as a link: underlined at rest as well as
// under the mouse, in link blue, with the hand cursor. A click reaches OnClick;
// opening the address is the handler's business. In focus it shows the
// style's focus frame around its text. UI thread only.
#pragma once

#include "ui/qt/QtLabelBase.h"

// A QLabel draws nothing for the focus: this one draws the style's frame
// around its text, when the style shows one (Fusion: once the keyboard has
// moved the focus in the window, as Windows shows its keyboard cues).
class TQtLinkLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

class TQtWebLink : public TQtLabelBase<IWebLink, TQtLinkLabel> {
 public:
  TQtWebLink(TQtPlace APlace, const std::string& AName);

  std::string Url() const override { return FUrl; }
  void SetUrl(const std::string& AUrl) override { FUrl = AUrl; }
  // Whatever the font, the link stays underlined.
  void SetFont(const TFontSpec& AFont) override;

 private:
  std::string FUrl;
};
