// The Win32 backend as the UI contract meets it, under Wine's null graphics driver.
#include "WinTestSupport.h"
#include "ui/win32/WinMessageLoop.h"
#include "ui_contract/UiContract.h"

namespace {

class TWinUiBackend : public TUiBackend {
 public:
  std::string Name() const override { return "Win32"; }
  std::unique_ptr<IMessageLoop> CreateMessageLoop() const override { return std::make_unique<TWinMessageLoop>(); }
  std::unique_ptr<IUi> CreateUi() const override { return std::make_unique<TWinUi>(); }
  bool WaitUntil(const std::function<bool()>& APredicate) const override { return ::WaitUntil(APredicate); }
  void HandleWaitingMessages() const override { ::HandleWaitingMessages(); }
};

}  // namespace

std::vector<TUiBackendParam> UiBackends() {
  static const TWinUiBackend backend;
  return {{&backend}};
}
