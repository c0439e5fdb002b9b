// What every UI backend must do, written once against the portable interfaces
// (IUi, IForm, the controls, IMessageLoop). Each backend's suite links these
// cases with a TUiBackend of its own (UiBackends()), which makes its objects
// and answers the few questions only the native toolkit can (is the window on
// screen, what font does it draw with). A case a backend cannot pass is listed
// there with the reason, and shows as skipped with that reason.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "ui/Ui.h"

class TUiBackend {
 public:
  virtual ~TUiBackend() = default;
  virtual std::string Name() const = 0;
  // "Suite.Case" -> why this backend cannot pass it.
  virtual std::map<std::string, std::string> Exceptions() const { return {}; }

  virtual std::unique_ptr<IMessageLoop> CreateMessageLoop() const = 0;
  virtual std::unique_ptr<IUi> CreateUi() const = 0;
  // Handles messages until APredicate holds; false after a generous time, so
  // that a hang fails the case instead of the suite.
  virtual bool WaitUntil(const std::function<bool()>& APredicate) const = 0;
  // Handles every message waiting now.
  virtual void HandleWaitingMessages() const = 0;
};

// The parameter of every contract suite; the name is the backend's.
struct TUiBackendParam {
  const TUiBackend* Backend;
};
inline std::string PrintToString(const TUiBackendParam& AParam) { return AParam.Backend->Name(); }
inline std::string BackendName(const ::testing::TestParamInfo<TUiBackendParam>& AInfo) {
  return AInfo.param.Backend->Name();
}

class UiContractTest : public ::testing::TestWithParam<TUiBackendParam> {
 protected:
  const TUiBackend& Backend() const { return *GetParam().Backend; }
  bool WaitUntil(const std::function<bool()>& APredicate) const { return Backend().WaitUntil(APredicate); }
  void HandleWaitingMessages() const { Backend().HandleWaitingMessages(); }

  // Skips a case the backend lists as one it cannot pass, saying why.
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string suite = info->test_suite_name();
    suite = suite.substr(suite.find('/') + 1);
    std::string name = info->name();
    name = name.substr(0, name.find('/'));
    const auto exceptions = Backend().Exceptions();
    const auto found = exceptions.find(suite + "." + name);
    if (found != exceptions.end()) GTEST_SKIP() << Backend().Name() << " cannot pass this case: " << found->second;
  }
};

// The backends a suite's program runs the contract against, each with the
// cases it cannot pass: defined once by each backend's suite.
std::vector<TUiBackendParam> UiBackends();

// Runs a contract suite against every backend of the program.
#define TW_UI_CONTRACT(SUITE) \
  INSTANTIATE_TEST_SUITE_P(UiContract, SUITE, ::testing::ValuesIn(UiBackends()), BackendName)
