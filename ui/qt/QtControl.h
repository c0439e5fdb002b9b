// The IControl part of every control of the Qt backend, over TQtControlCore;
// a concrete control adds its own interface's operations. UI thread only.
#pragma once

#include "ui/qt/ControlWidget.h"
#include "ui/qt/QtControlCore.h"

template <class TInterface>
class TQtControl : public TInterface, public IQtWidget {
 public:
  QWidget* Widget() const override { return FCore.Widget(); }

  std::string Name() const override { return FCore.Name(); }
  TBounds Bounds() const override { return FCore.Bounds(); }
  void SetBounds(const TBounds& ABounds) override { FCore.SetBounds(ABounds); }
  bool Visible() const override { return FCore.Visible(); }
  void SetVisible(bool AVisible) override { FCore.SetVisible(AVisible); }
  TFontSpec Font() const override { return FCore.Font(); }
  void SetFont(const TFontSpec& AFont) override { FCore.SetFont(AFont); }
  void SetSkinSection(const std::string& ASection) override { FCore.SetSkinSection(ASection); }
  void SetCursor(TCursorKind ACursor) override { FCore.SetCursor(ACursor); }
  void SetTabStop(bool ATabStop) override { FCore.SetTabStop(ATabStop); }
  // Qt's backing store always draws off screen first.
  void SetDoubleBuffered(bool) override {}
  void SetAlign(TAlign AAlign, const TMargins& AMargins = {}) override { FCore.SetAlign(AAlign, AMargins); }
  void SetFocus() override { FCore.SetFocus(); }
  bool Focused() const override { return FCore.Focused(); }
  void PostKeyDown(int AVirtualKey) override { FCore.PostKeyDown(AVirtualKey); }

 protected:
  explicit TQtControl(TQtPlace APlace) : FCore(std::move(APlace)) {}

  // The control's widget, made once the control itself is whole, so that the
  // widget can hold on to it.
  template <class TWidget>
  TWidget* Make(const std::string& AName) {
    auto* widget = new TControlWidget<TWidget>(*this, FCore.Place().ParentWidget);
    FCore.Attach(widget, AName);
    return widget;
  }

  TQtControlCore FCore;
};
