#include "ui/Ui.h"

#include <atomic>
#include <stdexcept>

namespace {
std::atomic<IUi*> gUi{nullptr};
}  // namespace

IUi& Ui() {
  IUi* ui = gUi.load();
  if (!ui) throw std::logic_error("No user interface backend is installed");
  return *ui;
}

IUi* SetUi(IUi* AUi) { return gUi.exchange(AUi); }
