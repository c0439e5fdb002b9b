/*
 * Keeps one process-wide backend pointer, which SetUi swaps and Ui dereferences after a null
 * check.
 */
#include "ui/Ui.h"

#include <atomic>

#include "platform/Exception.h"

namespace {
std::atomic<IUi*> gUi{nullptr};
}  // namespace

IUi& Ui() {
  IUi* ui = gUi.load();
  if (!ui) throw EInvalidOperation("No user interface backend is installed");
  return *ui;
}

IUi* SetUi(IUi* AUi) { return gUi.exchange(AUi); }
