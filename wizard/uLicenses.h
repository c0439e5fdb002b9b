// The agreement viewer behind the two agreement links: the text from the maker's
// site, else the built-in copy, shown modally. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "wizard/uAgreementText.h"

class QDialog;
class QPlainTextEdit;

// Fetch (at most once per run while the site answers), fall back to the built-in
// copy, show. Never raises for a network or site failure.
void ShowLicenseAgreement();
void ShowServiceLevelAgreement();

// The text each link shows; empty at start, kept for the rest of the run once filled.
extern QString LicenseAgreementText;
extern QString ServiceLevelAgreementText;

// The built-in resource's text, each of its lines followed by CR LF. A byte-order
// mark chooses the encoding, else the system code page. Raises EResNotFound.
QString LoadResourceText(const QString& AResName);

// The viewer window: a resizable read-only text with "OK" at the bottom right.
class TAgreementForm : public QObject {
  Q_OBJECT
 public:
  // Builds the window, hidden, centred on the application's main window.
  explicit TAgreementForm(QObject* AOwner);
  ~TAgreementForm() override;

  // Shows AText, its HTML line tags turned into line breaks, modally under
  // ACaption; returns when the window has been closed.
  static void ShowAgreement(const QString& ACaption, const QString& AText);

  // Closes the window with the OK result.
  void OkButtonClick(QObject* Sender);

  QDialog* Form() const { return FForm.get(); }
  QPlainTextEdit* Memo() const { return FMemo; }

 private:
  std::unique_ptr<QDialog> FForm;
  QPlainTextEdit* FMemo = nullptr;  // a child of FForm, freed with it
};

// Seams for tests; the product never calls them.
namespace AgreementViewerHooks {
// Called with the prepared, hidden viewer instead of its modal run; an empty
// function restores the modal run.
using TPresenter = std::function<void(TAgreementForm& Viewer)>;
void SetPresenter(TPresenter Presenter);
// Site root the agreements are fetched from (scheme and host, no closing "/");
// empty restores the product's setting.
void SetSiteUrl(const QString& SiteUrl);
QString AgreementUrl(const QString& Query);
void ClearCaches();
}  // namespace AgreementViewerHooks
