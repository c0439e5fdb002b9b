// The form's services over the platform and the core libraries: the agreement
// texts with their cache, the online ads over the ad downloader, the install
// services over temporary files, the signature check and process starts, and
// the product form's values. A scripted site stands in for the network.
#include <ProductSettings.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WizardFormFixture.h"
#include "app/uMain.h"
#include "content/uAddsDownloader.h"
#include "fixtures/TestFolder.h"
#include "platform/TempFiles.h"
#include "transfer/FakeHttpRun.h"
#include "wizard/uAgreementText.h"
#include "wizard/uAgreements.h"
#include "wizard/uOnlineAdSource.h"
#include "wizard/uSystemInstallServices.h"

namespace {

using fixtures::TRecordingForm;

// Answers each path from Pages, or with its status from Failures (404 for any
// other) and records the paths asked; OnOpen runs on the requesting thread as
// each request opens.
class TScriptedSite final : public IHttpTransport {
 public:
  // The keys are the whole request path with its query, such as "/?req=license&id=121".
  std::map<std::string, std::string> Pages;
  std::map<std::string, int> Failures;
  std::vector<std::string> Paths;
  // Keeps the full targets beside the paths, for tests that check the host, port and scheme of a
  // request.
  std::vector<TTransportTarget> Targets;
  std::function<void()> OnOpen;

  // Each run refers back to this site, so the site has to outlive the runs it hands out.
  std::unique_ptr<IHttpRun> NewRun() override { return std::make_unique<TRun>(*this); }
  std::string ErrorText(std::int32_t ACode) override { return "error " + std::to_string(ACode); }

 private:
  class TRun final : public TFakeHttpRun {
   public:
    explicit TRun(TScriptedSite& ASite) : FSite(ASite) {}
    void Open(const TTransportTarget& ATarget, const TTransportTimeouts& ATimeouts) override {
      TFakeHttpRun::Open(ATarget, ATimeouts);
      FSite.Paths.push_back(ATarget.Path);
      FSite.Targets.push_back(ATarget);
      // Runs after the request is recorded but before its answer is looked up. It may block here,
      // which holds the request open until another thread has acted.
      if (FSite.OnOpen) FSite.OnOpen();
      const auto page = FSite.Pages.find(ATarget.Path);
      // A path listed in Failures gets its status even if Pages holds it too. A page found is
      // handed over as a single chunk and leaves Answers as the base class has it.
      if (const auto failure = FSite.Failures.find(ATarget.Path); failure != FSite.Failures.end()) {
        Answers = {{failure->second, "Failed"}};
      } else if (page == FSite.Pages.end()) {
        Answers = {{404, "Not Found"}};
      } else {
        Chunks = {page->second};
      }
    }

   private:
    TScriptedSite& FSite;
  };
};

// Puts the scripted site in place of the HTTP transport and answers the viewers as they open, so
// that no request leaves the process and no modal window waits for a user.
class FormServices : public fixtures::WizardForm {
 protected:
  void SetUp() override {
    WizardForm::SetUp();
    // The earlier transport is remembered for TearDown. The site is a member of the fixture and
    // would otherwise stay installed after it is destroyed.
    FPreviousTransport = SetHttpTransport(&Site);
    // Each viewer the services open is answered at once, as a user pressing
    // OK, unless it is to fail.
    Ui.OnFormCreated = [this](TRecordingForm& AForm) {
      AForm.OnShowModal = [this](TRecordingForm& AShown) {
        // The viewer is recorded before it may fail, so a failed showing counts in Shown as well.
        Shown.push_back({AShown.Caption(), dynamic_cast<IMemo*>(AShown.Find("mmText"))->Text()});
        if (ShowFailuresLeft > 0) {
          --ShowFailuresLeft;
          throw std::runtime_error("the viewer could not be shown");
        }
        dynamic_cast<IButton*>(AShown.Find("btOk"))->OnClick();
      };
    };
  }
  void TearDown() override {
    SetHttpTransport(FPreviousTransport);
    WizardForm::TearDown();
  }

  struct TShown {
    std::string Caption, Text;
  };
  TScriptedSite Site;
  std::vector<TShown> Shown;
  // How many of the next viewers throw instead of being closed; each failure uses up one.
  int ShowFailuresLeft = 0;

 private:
  IHttpTransport* FPreviousTransport = nullptr;
};

// Stands for the program's built-in resources. Its licence has bare line feeds, so a test can see
// them turned into CR LF, and an unknown name throws.
std::string BuiltInAgreement(const std::string& AName) {
  if (AName == "LicenseAgreement") return "Built-in licence\nsecond line";
  if (AName == "ServiceLevelAgreement") return "Built-in service level";
  throw EResNotFound("Resource " + AName);
}

TEST_F(FormServices, AgreementsComeFromTheSiteOnceElseFromTheBuiltInCopy) {
  // The member pointers let one loop run both agreements through the same steps; only the methods,
  // the path and the texts differ.
  const struct {
    const char* Name;
    void (TAgreements::*Show)();
    const std::string& (TAgreements::*Text)() const;
    const char* Path;
    const char* Caption;
    const char* BuiltIn;
  } cases[] = {
      {"licence", &TAgreements::ShowLicenseAgreement, &TAgreements::LicenseText, "/?req=license&id=121",
       "License Agreement", "Built-in licence\r\nsecond line\r\n"},
      {"service level", &TAgreements::ShowServiceLevelAgreement, &TAgreements::ServiceLevelText, "/?req=license&id=163",
       "Service Level Agreement", "Built-in service level\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The site answers: its text, tags as lines, and asked only once.
    Site.Paths.clear();
    Shown.clear();
    Site.Pages = {{c.Path, "Terms<br/> of use"}};
    // A new object for each case starts with nothing remembered. The two showings that follow
    // share it, so the second one must do without a request.
    TAgreements online("http://agreements.test", &BuiltInAgreement);
    (online.*c.Show)();
    (online.*c.Show)();
    EXPECT_EQ(Site.Paths, std::vector<std::string>{c.Path});
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Caption, c.Caption);
    // The viewer gets the tag as a line break with the space after it gone, while the remembered
    // text keeps the site's own form.
    EXPECT_EQ(Shown[1].Text, "Terms\r\nof use");
    EXPECT_EQ((online.*c.Text)(), "Terms<br/> of use");

    // A blank page, an empty one, a missing one and a server error are all
    // answered by the built-in copy, which is remembered so that the site is
    // not asked again.
    for (const char* failure : {"blank", "empty", "missing", "server error"}) {
      // "missing" sets nothing up: with neither a page nor a failure entered, the site answers
      // 404.
      SCOPED_TRACE(failure);
      Site.Paths.clear();
      Shown.clear();
      Site.Pages.clear();
      Site.Failures.clear();
      if (failure == std::string("blank")) Site.Pages[c.Path] = " \r\n";
      if (failure == std::string("empty")) Site.Pages[c.Path] = "";
      if (failure == std::string("server error")) Site.Failures[c.Path] = 500;
      TAgreements offline("http://agreements.test", &BuiltInAgreement);
      (offline.*c.Show)();
      (offline.*c.Show)();
      // Two showings but one request: a failed answer is not tried again by the same object.
      EXPECT_EQ(Site.Paths.size(), 1u);
      ASSERT_EQ(Shown.size(), 2u);
      EXPECT_EQ(Shown[0].Text, c.BuiltIn);
      EXPECT_EQ(Shown[1].Text, c.BuiltIn);
      EXPECT_EQ((offline.*c.Text)(), c.BuiltIn);
    }
  }
}

TEST_F(FormServices, AViewerThatFailsIsFollowedByTheBuiltInCopyAndTheSitesTextIsKept) {
  Site.Pages = {{"/?req=license&id=121", "web text"}};
  TAgreements agreements("http://agreements.test", &BuiltInAgreement);
  // Only the first viewer fails, so the one that follows it can show the built-in copy.
  ShowFailuresLeft = 1;
  agreements.ShowLicenseAgreement();
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[0].Text, "web text");
  EXPECT_EQ(Shown[1].Caption, "License Agreement");
  EXPECT_EQ(Shown[1].Text, "Built-in licence\r\nsecond line\r\n");
  // The copy shown in its place must not replace what was fetched. The next showing brings the
  // site's text again, still from the single request.
  EXPECT_EQ(agreements.LicenseText(), "web text");

  agreements.ShowLicenseAgreement();
  ASSERT_EQ(Shown.size(), 3u);
  EXPECT_EQ(Shown[2].Text, "web text");
  EXPECT_EQ(Site.Paths.size(), 1u);
}

TEST_F(FormServices, TheFormsAgreementLinksOpenTheViewer) {
  Site.Pages = {{"/?req=license&id=121", "Licence text"}, {"/?req=license&id=163", "Service text"}};
  fixtures::TTestForm& form = Make(fixtures::kInstall);
  // Has to come before the first click, because the text is fetched when a link is clicked and the
  // form otherwise asks the site from the product settings.
  form.Agreements().SetSiteUrl("http://agreements.test");
  C().lblLicenseAgreement->OnClick();
  C().lblServiceLevelAgreement->OnClick();
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[0].Caption, "License Agreement");
  EXPECT_EQ(Shown[0].Text, "Licence text");
  EXPECT_EQ(Shown[1].Caption, "Service Level Agreement");
  EXPECT_EQ(Shown[1].Text, "Service text");
}

TEST_F(FormServices, TheFormAsksTheMakersSiteFromTheProductSettings) {
  Site.Pages = {{"/?req=license&id=163", "Service text"}};
  Make(fixtures::kInstall);
  C().lblServiceLevelAgreement->OnClick();
  ASSERT_EQ(Site.Targets.size(), 1u);
  const TTransportTarget& asked = Site.Targets[0];
  // A port of 0 means that none is given, so it adds nothing to the address rebuilt from the
  // target's parts.
  const std::string port = asked.Port == 0 ? "" : ":" + std::to_string(asked.Port);
  EXPECT_EQ((asked.Secure ? "https://" : "http://") + asked.Host + port, ProductSettings::AgreementSiteUrl);
  EXPECT_EQ(asked.Path, "/?req=license&id=163");
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Service text");
}

TEST(AgreementResourceText, DecodesByTheByteOrderMarkAndEndsEveryLineWithCrLf) {
  using namespace std::string_literals;
  // The strings with zero bytes need the s suffix, since a plain literal would end at the first
  // zero. The mark for UTF-32 LE begins with the one for UTF-16 LE, so the longer one has to be
  // tried first. A lone surrogate or a cut unit becomes the replacement character, and the text
  // around it is kept.
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"plain, mixed line ends", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"empty lines kept, none added at the end", "a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9\r\n"},
      {"UTF-16 LE with a pair", "\xFF\xFE\xE9\x00\n\x00\x3D\xD8\x00\xDE"s, "\xC3\xA9\r\n\xF0\x9F\x98\x80\r\n"},
      {"UTF-16 BE", "\xFE\xFF\x00\xE9\x00\x41"s,
       "\xC3\xA9"
       "A\r\n"},
      {"UTF-16 lone surrogate", "\xFF\xFE\x00\xD8\x41\x00"s,
       "\xEF\xBF\xBD"
       "A\r\n"},
      {"UTF-32 LE", "\xFF\xFE\x00\x00\xE9\x00\x00\x00"s, "\xC3\xA9\r\n"},
      {"UTF-32 BE", "\x00\x00\xFE\xFF\x00\x01\xF6\x00"s, "\xF0\x9F\x98\x80\r\n"},
      {"a cut unit", "\xFE\xFF\x00\x41\x00"s, "A\xEF\xBF\xBD\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(AgreementResourceText(c.Bytes), c.Text) << c.Name;
}

TEST_F(FormServices, OnlineAdsWalkTheDownloadersListAndTouchTheNetworkOnlyForViewsAndClicks) {
  TAddsDownloader downloader;
  for (const char* name : {"one", "two"}) {
    auto add = std::make_unique<TAdd>();
    add->SetPictureData(std::string("PNG ") + name);
    add->SetUrl(std::string("https://ads.test/click/") + name);
    add->SetViewDummyImgUrl(std::string("http://ads.test/view/") + name);
    downloader.Adds().push_back(std::move(add));
  }
  std::vector<std::string> opened;
  // The function takes the place of opening a browser: it notes the address and reports success.
  TOnlineAdSource ads(&downloader, [&opened](const std::string& AUrl) {
    opened.push_back(AUrl);
    return true;
  });

  ASSERT_TRUE(ads.HasAds());
  TAdView ad;
  ASSERT_TRUE(ads.GetNextAdd(ad));
  EXPECT_EQ(ad.PictureData, "PNG one");
  EXPECT_EQ(ad.Url, "https://ads.test/click/one");
  EXPECT_EQ(ad.ViewDummyImgUrl, "http://ads.test/view/one");
  ASSERT_TRUE(ads.GetNextAdd(ad));
  EXPECT_EQ(ad.PictureData, "PNG two");
  // The end of the list is reported by false and the walk does not wrap round by itself; only
  // Reset goes back to the first ad.
  EXPECT_FALSE(ads.GetNextAdd(ad));
  ads.Reset();
  ASSERT_TRUE(ads.GetNextAdd(ad));
  EXPECT_EQ(ad.PictureData, "PNG one");

  // A failed view count is no failure of the ad.
  ads.CountView("http://ads.test/view/one");
  // The one path recorded shows that walking the list made no request. The site has no such page
  // and answers 404, and the call still returns normally.
  EXPECT_EQ(Site.Paths, std::vector<std::string>{"/view/one"});
  ads.OpenAd("https://ads.test/click/one");
  EXPECT_EQ(opened, std::vector<std::string>{"https://ads.test/click/one"});

  ads.Clear();
  EXPECT_FALSE(ads.HasAds());
  // Clear empties the downloader's own list, so the source works on that list and not on a copy.
  EXPECT_TRUE(downloader.Adds().empty());
}

TEST_F(FormServices, PackageFilesAreNewOwnFilesInFoldersOfTheirOwnThatDeletionRemoves) {
  TSystemInstallServices services(std::vector<TPublisherKey>{});
  const std::string first = services.CreateTempPackageFile();
  const std::string second = services.CreateTempPackageFile();
  EXPECT_NE(first, second);
  // Two packages never share a folder, so deleting one together with its folder leaves the other
  // alone.
  EXPECT_NE(ExtractFileDir(first), ExtractFileDir(second));
  for (const std::string& name : {first, second}) {
    SCOPED_TRACE(name);
    const std::string folder = ExtractFileDir(name);
    EXPECT_EQ(ExtractFileDir(folder), TempDirectory());
    // Searching backwards from position 0 matches only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(folder.rfind(TempDirectory() + kPathDelimiter + "tw_", 0), 0u);
    EXPECT_EQ(name.rfind(folder + kPathDelimiter + "tw_", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".exe");
    EXPECT_TRUE(services.FileExists(name));
    services.DeleteFileIfExists(name);
    EXPECT_FALSE(services.FileExists(name));
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder goes with the file";
  }
  // Deleting what is already gone is no error.
  services.DeleteFileIfExists(first);
}

TEST_F(FormServices, AnUnsignedPackageIsRefusedWhileTheWindowHandlesMessages) {
  fixtures::TTestFolder folder("services");
  folder.Write("tw_1.exe", "MZ not signed");
  TSystemInstallServices services(std::vector<TPublisherKey>{});
  // The check's request goes on only once the UI thread has handled a call
  // it hands over, so the check cannot end unless the window stays alive.
  std::thread::id checkThread;
  bool handled = false;
  Site.OnOpen = [&] {
    checkThread = std::this_thread::get_id();
    // Blocks the check's thread until the UI thread has run the call. If CheckPackage waited
    // without handling messages, both threads would wait for each other and the test would hang.
    Synchronize([&handled] { handled = true; });
  };

  const TPackageCheck check = services.CheckPackage(folder.File("tw_1.exe"), "http://dl.test/pkg/tw.exe?v=3");
  EXPECT_NE(checkThread, std::this_thread::get_id());
  EXPECT_TRUE(handled);
  EXPECT_FALSE(check.Verified);
  // The site holds no signature for the package, so its 404 is reported as a missing signature and
  // not as a bad one.
  EXPECT_EQ(check.FailureTag, "SignatureMissing");
  EXPECT_NE(check.ErrorMessage.find("not run"), std::string::npos) << check.ErrorMessage;
  // -1 stands for no handle, the same value that RunHiddenAndWait takes for a program that was not
  // checked.
  EXPECT_EQ(check.Handle, -1);
  // The signature's suffix goes behind the file name and before the query, which is carried over
  // unchanged.
  EXPECT_EQ(Site.Paths, std::vector<std::string>{"/pkg/tw.exe.minisig?v=3"});
}

TEST_F(FormServices, OnlyTheCheckedPackageOrTheNamedProgramRuns) {
#ifdef _WIN32
  const std::string program = "cmd.exe /c exit 3";
#else
  const std::string program = "/bin/sh -c \"exit 3\"";
#endif
  TSystemInstallServices services(std::vector<TPublisherKey>{});
  // No package was checked: a handle stands for nothing that may run, even
  // when the command line names a program that would.
  EXPECT_THROW(services.RunHiddenAndWait(program, 7), EOSError);
  // Without a handle the named program runs; its exit code is no failure.
  EXPECT_NO_THROW(services.RunHiddenAndWait(program, -1));
  fixtures::TTestFolder folder("services");
  // Without a handle an error is still raised when the program cannot be started at all.
  EXPECT_THROW(services.RunHiddenAndWait("\"" + folder.File("missing.exe") + "\" /VERYSILENT", -1), EOSError);
}

TEST_F(FormServices, ProductFormAnswersTheProductsValues) {
  // Built without FormCreate: the product's own hosts must not be contacted here.
  TfmMain form(fixtures::kInstall, &BuiltInAgreement, Download, Install, Ads);
  EXPECT_EQ(form.GetAppShortName(), "Quayline mini-installer");
  EXPECT_EQ(form.GetAppCode(), "quayline_tillwright");
  EXPECT_EQ(form.GetAppDisplayName(), "Tillwright for Quayline");
  EXPECT_EQ(form.GetAppExeName(), "Quayline_Manager.exe");
  EXPECT_EQ(form.GetDisplayProjectName(), "Corvane Quayline mini-installer");
  // The id has to carry its braces, since UninstallKey puts it into the registry path without
  // adding any.
  EXPECT_TRUE(
      std::regex_match(form.GetAppId(), std::regex(R"(\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\})")))
      << form.GetAppId();
  ASSERT_FALSE(form.GetAppSiteUrl().empty());
  // Addresses such as the one for the release notes are made by adding a script name directly, so
  // the slash must be there.
  EXPECT_EQ(form.GetAppSiteUrl().back(), '/');
  const std::string zone = form.GetAdsZoneUrl();
  const std::string zonePath = "/www/delivery/afr.php?zoneid=43";
  // Guards the subtraction below: the sizes are unsigned, and a shorter address would give a huge
  // position and make substr throw.
  ASSERT_GT(zone.size(), zonePath.size());
  EXPECT_EQ(zone.substr(zone.size() - zonePath.size()), zonePath);
  EXPECT_EQ(zone.find("//www"), std::string::npos) << zone;
  EXPECT_TRUE(std::regex_match(form.GetGoogleAnalyticsTrackID(), std::regex(R"(UA-\d+-\d)")));
  EXPECT_FALSE(form.InstallPackageUrl().empty());
}

}  // namespace
