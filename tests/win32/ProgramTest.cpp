// The Windows program's start-up: the arguments as the system splits them, in
// UTF-8; the services it installs on a UI thread in a COM apartment, working
// together for the program's lifetime and gone after it; the loop it runs.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose definitions it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "analytics/IAnalyticsClient.h"
#include "app/win32/WinProgram.h"
#include "content/IXmlReader.h"
#include "platform/Exception.h"
#include "platform/MessageLoop.h"
#include "platform/Picture.h"
#include "platform/Resources.h"
#include "platform/win32/WinText.h"
#include "transfer/IHttpTransport.h"
#include "ui/EventHandler.h"
#include "ui/Ui.h"
#include "ui/win32/WinUi.h"

namespace {

// The arguments_child beside this suite, started with ACommandLine as its
// command line: the arguments it took, or an error text as the one element.
std::vector<std::string> ArgumentsTakenFrom(const std::wstring& ACommandLine) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring child(path, length);
  child = child.substr(0, child.find_last_of(L"\\/") + 1) + Utf8ToWide(TW_ARGUMENTS_CHILD);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {"no pipe"};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring line = ACommandLine;
  const BOOL started =
      CreateProcessW(child.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return {"cannot start " + WideToUtf8(child)};
  }
  std::string output;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::vector<std::string> arguments;
  for (std::size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.push_back(output.substr(start, end - start));
  return arguments;
}

TEST(WinProgram, TakesItsArgumentsAsTheSystemSplitsItsCommandLine) {
  const std::wstring lines[] = {
      L"setup.exe /update 1234",
      L"\"C:\\Program Files\\setup.exe\" \"a b\" c",
      // A quote inside an argument, backslashes before quotes, and text beyond Latin-1.
      L"setup.exe \"say \\\"hi\\\"\" a\\\\\"b c\" K\u00f6ln\u4e2d",
      L"setup.exe /update \"http://h/p?a=1&b=2\" \"\" 0",
  };
  EXPECT_EQ(ArgumentsTakenFrom(lines[0]), (std::vector<std::string>{"setup.exe", "/update", "1234"}));
  for (const std::wstring& line : lines) {
    int count = 0;
    wchar_t** system = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(system, nullptr);
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) expected.push_back(WideToUtf8(system[i]));
    LocalFree(system);
    EXPECT_EQ(ArgumentsTakenFrom(line), expected) << WideToUtf8(line);
  }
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
