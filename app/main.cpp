// Program entry: the application object, the edition's services, the wizard
// form, the event loop. The wizard ends its own process from inside the form;
// leaving the loop is not an ordinary end.

#include <string>
#include <vector>

#include "analytics/curl/uAnalyticsHttpClient.h"
#include "app/uMain.h"
#include "content/IXmlReader.h"
#include "content/uAddsDownloader.h"
#include "content/uInstallerCobranding.h"
#include "platform/Resources.h"
#include "transfer/curl/TCurlTransport.h"
#include "ui/StartupMarks.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtMessageLoop.h"
#include "ui/qt/QtPictureDecoder.h"
#include "ui/qt/QtUi.h"
#include "wizard/uCredentialsDialog.h"
#include "wizard/uOnlineAdSource.h"
#include "wizard/uPackageDownload.h"
#include "wizard/uSystemInstallServices.h"

int main(int argc, char** argv) {
  StartupMark("main");
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  TQtApplication application(argc, argv);
  // The reseller's block is read while the first page is made. Beside the
  // toolkit's own start, which maps libraries and faults in their pages, the
  // read slowed that start by more than the read takes on a busy machine.
  StartReadingInstallerCobranding();
  TQtMessageLoop messageLoop;
  SetMessageLoop(&messageLoop);
  TQtUi ui;
  SetUi(&ui);
  SetAnalyticsClientFactory(&CreateCurlAnalyticsClient);
  TQtPictureDecoder pictureDecoder;
  SetPictureDecoder(&pictureDecoder);
  InstallCurlTransport();
  SetCredentialsPrompt(std::make_shared<TCredentialsDialogPrompt>());

  StartupMark("services");
  TPackageDownload download;
  TSystemInstallServices install;
  TOnlineAdSource ads;
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
  // The first page before the window shows; the other pages once it has painted.
  auto form =
      TWizardForm::CreateFirstPageFirst<TfmMain>(std::move(arguments), &LoadResourceBytes, download, install, ads);
  StartupMark("form made");
  form->Form().Show();
  StartupMark("shown");
  const int exitCode = TQtApplication::exec();
  // The form's last analytics event and its controls need the UI and the loop.
  form.reset();
  // Running ad fetches are abandoned while the loop and the transport still exist.
  FreeAddsDownloader();
  SetUi(nullptr);
  SetMessageLoop(nullptr);
  return exitCode;
}
