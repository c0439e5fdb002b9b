// The skin as one style sheet on the whole application, like a skin manager:
// message boxes and every window take the same look. Controls opt in through
// their "skinSection" property. Under a style sheet Qt gives a child without a
// font rule of its own its parent's font, dropping what setFont chose, so the
// sheet also carries the design fonts of every window's controls and is
// rebuilt when one changes. UI thread only.
#pragma once

#include <QString>

class QWidget;

class TQtStyleSheet {
 public:
  // The skin's sheet; empty takes the skin off.
  static void SetSkin(const QString& ASkin);
  static const QString& Skin();
  // A window whose fonts the sheet carries while it exists.
  static void AddWindow(QWidget* AWindow);
  // After a font changed or a window went; nothing to do while no skin is on.
  static void Refresh();
  // The font rules of one window: its font for everything on it, and each
  // control with a font of its own.
  static QString DesignFontRules(QWidget* AWindow);
};
