// The portable form under test: a product form over resources in memory, the
// recording UI, the fake loop's clock, a decoder that takes "PNG <width>" for a
// picture, fake services and a terminator that records exit codes. Installed
// for each test and removed after it.
#pragma once

#include <gtest/gtest.h>

#include "FakeWizardServices.h"
#include "fixtures/FakeMessageLoop.h"
#include "fixtures/FakePictureDecoder.h"
#include "fixtures/RecordingTracker.h"
#include "fixtures/RecordingUi.h"
#include "platform/Exception.h"
#include "platform/ProcessExit.h"
#include "wizard/uWizardForm.h"

namespace fixtures {

struct TDownloadCall {
  std::string Url;
  bool HandCancelButtons;
};

class TTestForm final : public TWizardForm {
 public:
  TTestForm(const std::vector<std::string>& AArguments, IDownloadService& ADownload, IInstallServices& AInstall,
            IAdSource& AAds)
      : TWizardForm(AArguments, &Resource, ADownload, AInstall, AAds) {}
  std::string GetAppShortName() override { return "Tillwright"; }
  std::string GetAppCode() override { return "TW"; }
  std::string GetAppDisplayName() override { return "Tillwright"; }
  std::string GetAppSiteUrl() override { return "https://www.example.test/"; }
  std::string InstallPackageUrl() override { return "https://dl.example.test/tw.exe"; }
  std::string GetAppId() override { return "{TW-1}"; }
  std::string GetAppExeName() override { return "Tillwright.exe"; }
  std::string GetAdsZoneUrl() override { return "https://ads.example.test/zone"; }
  std::string GetGoogleAnalyticsTrackID() override { return "UA-1-1"; }

  std::vector<TDownloadCall> Downloads;
  // Off: a download click is only recorded; on: the sequence runs too.
  bool RunSequence = false;
  TPictureRef Logo = std::make_shared<TFakePicture>(106);

 protected:
  void DownloadAndInstall(const std::string& APackageUrl, bool AHandCancelButtons) override {
    Downloads.push_back({APackageUrl, AHandCancelButtons});
    if (RunSequence) TWizardForm::DownloadAndInstall(APackageUrl, AHandCancelButtons);
  }
  TPictureRef LogoPicture() override { return Logo; }

 private:
  // The skin, and banners "PROMO_1".."PROMO_10", the n-th one 100 + n wide.
  static std::string Resource(const std::string& AName) {
    if (AName == "MI_SKIN") return "the skin";
    if (AName.rfind("PROMO_", 0) == 0) {
      const int index = std::stoi(AName.substr(6));
      if (index >= 1 && index <= 10) return "PNG " + std::to_string(100 + index);
    }
    throw EResNotFound("Resource " + AName);
  }
};

inline const std::vector<std::string> kInstall{"setup"};
inline const std::vector<std::string> kUpdate{"setup", "/update", "https://dl.example.test/up.exe", "2.5", "4242"};

// Thrown by the terminator when a test asks for it, so that an orderly end
// leaves the sequence as the real end of the process would.
struct TProcessEnded {
  int Code;
};

class WizardForm : public ::testing::Test {
 protected:
  void SetUp() override {
    FPreviousLoop = SetMessageLoop(&Loop);
    FPreviousUi = SetUi(&Ui);
    FPreviousDecoder = SetPictureDecoder(&Decoder);
    auto tracker = std::make_unique<TRecordingTracker>();
    Tracker = tracker.get();
    FPreviousTracker = SetAnalyticsTracker(std::move(tracker));
    FPreviousTerminator = SetProcessTerminator([this](int ACode) {
      ExitCodes.push_back(ACode);
      if (ThrowOnExit) throw TProcessEnded{ACode};
    });
  }
  void TearDown() override {
    FForm.reset();
    SetProcessTerminator(FPreviousTerminator);
    SetPictureDecoder(FPreviousDecoder);
    SetAnalyticsTracker(std::move(FPreviousTracker));
    SetUi(FPreviousUi);
    SetMessageLoop(FPreviousLoop);
  }

  TTestForm& Make(const std::vector<std::string>& AArguments) {
    FForm = TWizardForm::Create<TTestForm>(AArguments, Download, Install, Ads);
    return *FForm;
  }
  TRecordingForm& Window() { return static_cast<TRecordingForm&>(FForm->Form()); }
  const TWizardControls& C() { return FForm->Controls(); }
  int PromoWidth() { return C().PromoImage->Picture() ? C().PromoImage->Picture()->Width() : 0; }

  fixtures::TFakeMessageLoop Loop{std::chrono::seconds(30)};
  fixtures::TRecordingUi Ui;
  TFakeDecoder Decoder;
  fixtures::TScriptedDownload Download;
  fixtures::TFakeInstallServices Install;
  fixtures::TListAdSource Ads;
  std::vector<int> ExitCodes;
  bool ThrowOnExit = false;
  TRecordingTracker* Tracker = nullptr;  // installed

 private:
  std::unique_ptr<TTestForm> FForm;
  IMessageLoop* FPreviousLoop = nullptr;
  IUi* FPreviousUi = nullptr;
  IPictureDecoder* FPreviousDecoder = nullptr;
  TProcessTerminator FPreviousTerminator;
  std::unique_ptr<TAnalyticsTracker> FPreviousTracker;
};

}  // namespace fixtures
