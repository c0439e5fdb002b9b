// Program entry: the application object, the wizard form, the event loop. The
// wizard ends its own process from inside the form; leaving the loop is not an
// ordinary end.

#include "analytics/curl/uAnalyticsHttpClient.h"
#include "app/uMain.h"
#include "transfer/curl/TCurlTransport.h"
#include "wizard/uApplication.h"
#include "wizard/uCredentialsDialog.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  TApplication::RegisterFormFonts();
  SetAnalyticsClientFactory(&CreateCurlAnalyticsClient);
  InstallCurlTransport();
  SetCredentialsPrompt(std::make_shared<TCredentialsDialogPrompt>());
  auto form = TfmBaseMainForm::Create<TfmMain>(QCoreApplication::arguments());
  form->show();
  return TApplication::exec();
}
