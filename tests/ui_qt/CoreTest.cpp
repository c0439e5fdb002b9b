// The registries of the installed backends and the one route every event
// handler's exception takes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/Exception.h"
#include "platform/MessageLoop.h"
#include "platform/Picture.h"
#include "ui/EventHandler.h"
#include "ui/Ui.h"

namespace {

// Checks the two kinds of process-wide state that the program installs by setter. Each registry is
// driven through the same sequence of Set and Get, from empty to a first pointer, a second one and
// empty again. The fixture below installs a hook that records what RunEventHandler reports, so the
// cases can compare type and text, and puts the earlier hook back afterwards.
struct TRegistryCase {
  const char* Name;
  std::function<void*(void*)> Set;  // returns the previous one
  std::function<void*()> Get;       // raises when none is installed
};

TEST(Registries, RaiseWhenEmptyAndHandBackThePreviousOne) {
  const TRegistryCase cases[] = {
      {"Ui", [](void* p) -> void* { return SetUi(static_cast<IUi*>(p)); }, []() -> void* { return &Ui(); }},
      {"MessageLoop", [](void* p) -> void* { return SetMessageLoop(static_cast<IMessageLoop*>(p)); },
       []() -> void* { return &MessageLoop(); }},
      {"PictureDecoder", [](void* p) -> void* { return SetPictureDecoder(static_cast<IPictureDecoder*>(p)); },
       []() -> void* { return &PictureDecoder(); }},
  };
  // Never called through: the registries only hold the pointers.
  int first = 0, second = 0;
  for (const TRegistryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Empties the registry whatever an earlier test left in it, so the next checks start from a
    // known state.
    c.Set(nullptr);
    EXPECT_THROW(c.Get(), EInvalidOperation);
    EXPECT_EQ(c.Set(&first), nullptr);
    EXPECT_EQ(c.Get(), &first);
    EXPECT_EQ(c.Set(&second), &first);
    EXPECT_EQ(c.Get(), &second);
    // Also leaves no pointer to the locals behind once the test returns.
    EXPECT_EQ(c.Set(nullptr), &second);
    EXPECT_THROW(c.Get(), EInvalidOperation);
  }
}

class EventHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this fixture, so it must not stay installed after TearDown. typeid on the
    // reference gives the thrown type, not std::exception.
    FPrevious = SetApplicationExceptionHook(
        [this](const std::exception& E) { Reported.push_back(std::string(typeid(E).name()) + ":" + E.what()); });
  }
  void TearDown() override { SetApplicationExceptionHook(FPrevious); }

  std::vector<std::string> Reported;

 private:
  TExceptionHook FPrevious;
};

TEST_F(EventHandlerTest, EveryKindOfEscapeReachesTheHookOnce) {
  const struct {
    const char* Name;
    std::function<void()> Handler;
    std::string Expected;
  } cases[] = {
      {"std::exception", [] { throw std::out_of_range("index 7"); },
       std::string(typeid(std::out_of_range).name()) + ":index 7"},
      {"no std::exception", [] { throw 42; }, std::string(typeid(EUnknownException).name()) + ":unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reported.clear();
    RunEventHandler(c.Handler);
    EXPECT_EQ(Reported, std::vector<std::string>{c.Expected});
  }
}

TEST_F(EventHandlerTest, QuietHandlersReachNothing) {
  bool ran = false;
  RunEventHandler([&ran] { ran = true; });
  // A null handler is passed over; an attempt to call it would show up in Reported.
  RunEventHandler(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Reported.empty());
}

TEST_F(EventHandlerTest, NeitherAFailingHookNorNoHookLetsAnExceptionOut) {
  // TearDown restores the hook from before SetUp, whichever one is installed here.
  SetApplicationExceptionHook([](const std::exception&) { throw std::runtime_error("the hook failed too"); });
  EXPECT_NO_THROW(RunEventHandler([] { throw std::runtime_error("first"); }));
  SetApplicationExceptionHook(nullptr);
  EXPECT_NO_THROW(RunEventHandler([] { throw std::runtime_error("dropped"); }));
}

TEST_F(EventHandlerTest, InstallingAHookHandsBackThePreviousOne) {
  int calls = 0;
  TExceptionHook mine = [&calls](const std::exception&) { ++calls; };
  TExceptionHook previous = SetApplicationExceptionHook(mine);
  // Calling an empty hook would itself throw, so the case stops here if none came back.
  ASSERT_TRUE(previous);
  previous(std::runtime_error("to the fixture's hook"));
  EXPECT_EQ(Reported.size(), 1u);
  TExceptionHook back = SetApplicationExceptionHook(previous);
  back(std::runtime_error("to mine"));
  EXPECT_EQ(calls, 1);
}

}  // namespace
