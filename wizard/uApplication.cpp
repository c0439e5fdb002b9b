/*
 * Both accessors share one function-local static string, empty until a title is set.
 */
#include "wizard/uApplication.h"

namespace {

QString& ApplicationTitle() {
  static QString title;
  return title;
}

}  // namespace

void TApplication::SetTitle(const QString& ATitle) { ApplicationTitle() = ATitle; }

QString TApplication::Title() { return ApplicationTitle(); }
