// A multi-line plain text. Its text comes back with CR LF line breaks, as a
// Windows edit control gives it. UI thread only.
#pragma once

#include <QPlainTextEdit>

#include "ui/qt/QtControl.h"

class TQtMemo : public TQtControl<IMemo> {
 public:
  TQtMemo(TQtPlace APlace, const std::string& AName);

  std::string Text() const override;
  void SetText(const std::string& AText) override;
  void SetReadOnly(bool AReadOnly) override { FMemo->setReadOnly(AReadOnly); }
  void SetWordWrap(bool AWordWrap) override;
  void SetVerticalScrollBarOnly() override;

 private:
  QPlainTextEdit* FMemo;
};
