// Helpers of the agreement viewer suite: what a viewer showed, captured by the
// presenter hook instead of a modal run.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

#include "fixtures/TestServer.h"
#include "transfer/uWinInetRequest.h"
#include "wizard/uLicenses.h"

namespace licenses_test {

struct TShown {
  QString Title;
  QString Text;  // the memo's text, lines joined by "\n"
};

// Records every viewer ShowAgreement prepares; Fail throws from the first n.
class TRecordingPresenter {
 public:
  TRecordingPresenter() {
    AgreementViewerHooks::SetPresenter([this](TAgreementForm& viewer) {
      Shown.push_back({viewer.Form()->windowTitle(), viewer.Memo()->toPlainText()});
      if (FailuresLeft > 0) {
        --FailuresLeft;
        throw std::runtime_error("viewer failed");
      }
    });
  }
  ~TRecordingPresenter() { AgreementViewerHooks::SetPresenter({}); }
  TRecordingPresenter(const TRecordingPresenter&) = delete;
  TRecordingPresenter& operator=(const TRecordingPresenter&) = delete;

  std::vector<TShown> Shown;
  int FailuresLeft = 0;
};

// A TestServer stopped before its accept loop has started never stops (the
// library ignores the stop), so every server of this suite answers one probe
// first. The probe's path is its own: counts for "/" stay untouched.
inline void WaitUntilServing(fixtures::TestServer& server) {
  GetUrlText(server.Url("/serving-probe"));
  server.WaitForRequests("/serving-probe", 1);
}

// The memo shows CR LF line breaks as plain "\n" between lines.
inline QString AsMemoText(QString crlfText) { return crlfText.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace licenses_test
