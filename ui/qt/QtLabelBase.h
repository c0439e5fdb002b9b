// The label part shared by plain labels and web links: plain text, sized to
// it unless told otherwise, "&" marking an accelerator unless told otherwise.
// UI thread only.
#pragma once

#include <QLabel>

#include "ui/qt/QtControl.h"

// The text a caption shows: "&&" stands for "&", and a single "&" only marks
// the next character (Windows underlines it while the Alt key is down).
QString LabelDisplayText(const std::string& ACaption, bool AShowAccelChar);
// Sizes a label to its text; a word-wrapped one keeps its width.
void AutoSizeLabel(QLabel& ALabel);

// TLabel: the label's widget, a QLabel or a kind of it.
template <class TInterface, class TLabel = QLabel>
class TQtLabelBase : public TQtControl<TInterface> {
 public:
  std::string Caption() const override { return FCaption; }
  void SetCaption(const std::string& ACaption) override {
    FCaption = ACaption;
    Update();
  }
  void SetAutoSize(bool AAutoSize) override {
    FAutoSize = AAutoSize;
    Update();
  }
  void SetWordWrap(bool AWordWrap) override {
    FLabel->setWordWrap(AWordWrap);
    Update();
  }
  void SetShowAccelChar(bool AShow) override {
    FShowAccelChar = AShow;
    Update();
  }
  void SetFont(const TFontSpec& AFont) override {
    TQtControl<TInterface>::SetFont(AFont);
    Update();
  }

 protected:
  TQtLabelBase(TQtPlace APlace, const std::string& AName) : TQtControl<TInterface>(std::move(APlace)) {
    FLabel = this->template Make<TLabel>(AName);
    FLabel->setTextFormat(Qt::PlainText);
  }

  TLabel* FLabel;

 private:
  void Update() {
    FLabel->setText(LabelDisplayText(FCaption, FShowAccelChar));
    if (FAutoSize) AutoSizeLabel(*FLabel);
  }

  std::string FCaption;
  bool FAutoSize = true;
  bool FShowAccelChar = true;
};
