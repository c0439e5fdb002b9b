// The Windows program's start-up: the arguments as the system splits them, in
// UTF-8; the services it installs on a UI thread in a COM apartment, working
// together for the program's lifetime and gone after it; the loop it runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "analytics/IAnalyticsClient.h"
#include "app/win32/WinProgram.h"
#include "content/IXmlReader.h"
#include "platform/Exception.h"
#include "platform/MessageLoop.h"
#include "platform/Picture.h"
#include "platform/Resources.h"
#include "transfer/IHttpTransport.h"
#include "ui/EventHandler.h"
#include "ui/Ui.h"
#include "ui/win32/WinUi.h"

namespace {

TEST(WinProgram, SplitsTheCommandLineAsTheSystemDoes) {
  struct TCase {
    const wchar_t* Line;
    std::vector<std::string> Arguments;
  };
  const std::vector<TCase> cases = {
      {L"setup.exe /update 1234", {"setup.exe", "/update", "1234"}},
      {L"\"C:\\Program Files\\setup.exe\" \"a b\" c", {"C:\\Program Files\\setup.exe", "a b", "c"}},
      // A quote inside an argument, and text beyond Latin-1 reaching the core as UTF-8.
      {L"setup.exe \"say \\\"hi\\\"\" K\u00f6ln\u4e2d", {"setup.exe", "say \"hi\"", "K\xc3\xb6ln\xe4\xb8\xad"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Arguments);
}

TEST(WinProgram, InstallsTheEditionsServicesForItsLifetime) {
  {
    TWinProgram program;
    // Joined a single-threaded apartment: another join of that kind only counts up.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();

    EXPECT_NE(dynamic_cast<TWinUi*>(&Ui()), nullptr);
    EXPECT_TRUE(MessageLoop().IsUiThread());
    const TPictureRef logo = PictureDecoder().DecodePng(LoadResourceBytes("WELCOME"));
    ASSERT_NE(logo, nullptr);
    EXPECT_GT(logo->Width(), 0);
    EXPECT_TRUE(XmlReaderFactory().IsWellFormed("<ads><ad/></ads>"));
    EXPECT_FALSE(XmlReaderFactory().IsWellFormed("<ads>"));
    EXPECT_NO_THROW(HttpTransport().NewRun());
    EXPECT_NE(CreateAnalyticsClient("agent", {}), nullptr);
    // The crash hook is in place; put it back as found.
    TExceptionHook hook = SetApplicationExceptionHook(nullptr);
    EXPECT_TRUE(static_cast<bool>(hook));
    SetApplicationExceptionHook(hook);
  }
  EXPECT_THROW(Ui(), EInvalidOperation);
  EXPECT_THROW(MessageLoop(), EInvalidOperation);
  EXPECT_THROW(PictureDecoder(), EInvalidOperation);
  EXPECT_THROW(XmlReaderFactory(), EInvalidOperation);
  EXPECT_THROW(HttpTransport(), EInvalidOperation);
  EXPECT_THROW(CreateAnalyticsClient("agent", {}), EInvalidOperation);
  TExceptionHook hook = SetApplicationExceptionHook(nullptr);
  EXPECT_FALSE(static_cast<bool>(hook));
}

// Calls posted before and during the run are handled in order, and the loop
// ends at WM_QUIT.
TEST(WinProgram, RunHandlesPostedCallsUntilQuit) {
  TWinProgram program;
  std::vector<int> ran;
  MessageLoop().Post([&] {
    ran.push_back(1);
    MessageLoop().Post([&] {
      ran.push_back(2);
      PostQuitMessage(0);
    });
  });
  program.Run();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
