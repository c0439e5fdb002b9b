// Program entry: the application object, the wizard form, the event loop. The
// wizard ends its own process from inside the form; leaving the loop is not an
// ordinary end.

#include "analytics/curl/uAnalyticsHttpClient.h"
#include "app/uQtMain.h"
#include "content/IXmlReader.h"
#include "content/uAddsDownloader.h"
#include "transfer/curl/TCurlTransport.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtMessageLoop.h"
#include "ui/qt/QtPictureDecoder.h"
#include "wizard/uCredentialsDialog.h"

int main(int argc, char** argv) {
  TQtApplication application(argc, argv);
  TQtMessageLoop messageLoop;
  SetMessageLoop(&messageLoop);
  SetAnalyticsClientFactory(&CreateCurlAnalyticsClient);
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  TQtPictureDecoder pictureDecoder;
  SetPictureDecoder(&pictureDecoder);
  InstallCurlTransport();
  SetCredentialsPrompt(std::make_shared<TCredentialsDialogPrompt>());
  auto form = TfmBaseMainForm::Create<TfmQtMain>(QCoreApplication::arguments());
  form->show();
  const int exitCode = TQtApplication::exec();
  // Running ad fetches are abandoned while the loop and the transport still exist.
  FreeAddsDownloader();
  SetMessageLoop(nullptr);
  return exitCode;
}
