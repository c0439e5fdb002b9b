// The Qt backend as the UI contract meets it, under the offscreen platform.
#include "QtTestSupport.h"
#include "ui/qt/QtMessageLoop.h"
#include "ui_contract/UiContract.h"

namespace {

class TQtUiBackend : public TUiBackend {
 public:
  std::string Name() const override { return "Qt"; }
  std::map<std::string, std::string> Exceptions() const override {
    return {{"MessageLoopContract.ATimerThatOutlivesItsLoopNeverTicks",
             "a QTimer belongs to the thread's Qt event loop, which outlives every TQtMessageLoop, so it keeps "
             "ticking; nothing it calls is gone"}};
  }
  std::unique_ptr<IMessageLoop> CreateMessageLoop() const override { return std::make_unique<TQtMessageLoop>(); }
  std::unique_ptr<IUi> CreateUi() const override { return std::make_unique<TQtUi>(); }
  bool WaitUntil(const std::function<bool()>& APredicate) const override { return ::WaitUntil(APredicate); }
  void HandleWaitingMessages() const override { QCoreApplication::processEvents(); }
};

}  // namespace

std::vector<TUiBackendParam> UiBackends() {
  static const TQtUiBackend backend;
  return {{&backend}};
}
