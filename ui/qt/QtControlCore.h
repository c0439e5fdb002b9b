// What every control of the Qt backend does the same way over its widget:
// name, bounds, visibility, font, skin section, cursor, focus and alignment.
// Names are object names, bounds the widget's geometry in pixels relative to
// its parent. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "ui/Controls.h"

class TQtForm;

// Where a new control goes: the form that owns it and the control it sits on
// (null for a form itself).
struct TQtPlace {
  TQtForm* Form = nullptr;
  IControl* Parent = nullptr;
  QWidget* ParentWidget = nullptr;
};

class TQtControlCore {
 public:
  explicit TQtControlCore(TQtPlace APlace);

  void Attach(QWidget* AWidget, const std::string& AName);
  // Null once the widget has gone with its form.
  QWidget* Widget() const { return FWidget.data(); }
  const TQtPlace& Place() const { return FPlace; }

  std::string Name() const;
  TBounds Bounds() const;
  void SetBounds(const TBounds& ABounds);
  bool Visible() const;
  void SetVisible(bool AVisible);
  // A control without a font of its own has its parent's, as it is drawn.
  TFontSpec Font() const;
  void SetFont(const TFontSpec& AFont);
  void SetSkinSection(const std::string& ASection);
  void SetCursor(TCursorKind ACursor);
  void SetTabStop(bool ATabStop);
  void SetAlign(TAlign AAlign, const TMargins& AMargins);
  void SetFocus();
  bool Focused() const;
  void PostKeyDown(int AVirtualKey);

 private:
  TQtPlace FPlace;
  QPointer<QWidget> FWidget;
  std::optional<TFontSpec> FFont;
  Qt::FocusPolicy FNativeFocus = Qt::NoFocus;
};

// The widget behind a control of this backend, or null for any other control.
QWidget* QtWidgetOf(const IControl* AControl);

// Implemented by every control of this backend.
class IQtWidget {
 public:
  virtual QWidget* Widget() const = 0;

 protected:
  ~IQtWidget() = default;
};
