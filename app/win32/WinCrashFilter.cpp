#include "app/win32/WinCrashFilter.h"

#include <atomic>

#include "diagnostics/uLog.h"

namespace {

std::atomic<long long> gReportBudgetMs{0};
std::atomic<bool> gEntered{false};
std::atomic<DWORD> gFirstCode{0};

[[noreturn]] void EndWith(DWORD ACode) {
  // Nothing that takes a lock the faulting thread may hold: no stream flush,
  // no exit handlers, no DLL detach.
  TerminateProcess(GetCurrentProcess(), ACode);
  ExitProcess(ACode);
}

}  // namespace

std::string FaultClassName(DWORD ACode) {
  switch (ACode) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
      return "EAccessViolation";
    case EXCEPTION_STACK_OVERFLOW:
      return "EStackOverflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "EDivByZero";
    case EXCEPTION_INT_OVERFLOW:
      return "EIntOverflow";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "EZeroDivide";
    case EXCEPTION_FLT_OVERFLOW:
      return "EOverflow";
    case EXCEPTION_FLT_UNDERFLOW:
      return "EUnderflow";
    case EXCEPTION_FLT_INVALID_OPERATION:
      return "EInvalidOp";
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "EPrivilege";
    default:
      return "EExternalException";
  }
}

void InstallCrashFilter(std::chrono::milliseconds AReportBudget) {
  gReportBudgetMs = AReportBudget.count();
  SetUnhandledExceptionFilter(&CrashFilter);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* AException) {
  const DWORD code = AException && AException->ExceptionRecord ? AException->ExceptionRecord->ExceptionCode
                                                               : EXCEPTION_ACCESS_VIOLATION;
  // Whoever comes second (the report faulting in turn, or another thread
  // faulting meanwhile) does not report again: it ends the process, with the
  // first fault's code once that is known.
  if (gEntered.exchange(true)) {
    const DWORD first = gFirstCode.load();
    EndWith(first ? first : code);
  }
  gFirstCode = code;
  // A stack overflow leaves too little stack for the report; the process ends
  // with its code all the same.
  if (code != EXCEPTION_STACK_OVERFLOW)
    TExceptionHandler::OnFatalFault(FaultClassName(code), std::chrono::milliseconds(gReportBudgetMs.load()));
  EndWith(code);
}
