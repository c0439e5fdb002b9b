// The native widget of a control: a Qt widget whose events reach the control's
// handlers (see TControlEvents). UI thread only.
#pragma once

#include <QAbstractButton>
#include <type_traits>

#include "ui/qt/ControlEvents.h"

template <class TBase>
class TControlWidget : public TBase {
 public:
  TControlWidget(IControl& AControl, QWidget* AParent)
      : TBase(AParent), FEvents(AControl, !std::is_base_of_v<QAbstractButton, TBase>) {
    if constexpr (std::is_base_of_v<QAbstractButton, TBase>)
      QObject::connect(this, &QAbstractButton::clicked, this, [this] { FEvents.Click(); });
  }

 protected:
  bool event(QEvent* AEvent) override {
    return FEvents.Dispatch(this, AEvent, [](QWidget* AWidget, QEvent* AInner) {
      return static_cast<TControlWidget*>(AWidget)->TBase::event(AInner);
    });
  }

 private:
  TControlEvents FEvents;
};
