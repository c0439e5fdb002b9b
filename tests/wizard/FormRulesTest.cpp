// The form's rules without windows: the page heights over the designed
// layout, what progress reports and cancel answers lead to, the agreement
// boxes, and the captions and command lines built from the product's names.

#include <gtest/gtest.h>

#include "platform/TempFiles.h"
#include "wizard/uFormDesign.h"
#include "wizard/uFormRules.h"
#include "wizard/uInstallRules.h"
#include "wizard/uPageHeights.h"
#include "wizard/uWizardTexts.h"

namespace {

// Adds up both halves of the window from the designed bounds alone, with no form involved. The
// sums have to agree with the heights that the form layout test reads from a recording form.
TEST(PageHeights, DesignedLayoutGivesTheDesignedWindowHeights) {
  const TPageControlsBounds design = DesignedPageControlsBounds();
  const auto client = [&](TTopPage top, TBottomPage bottom) {
    // 999 is the height returned for a page that is not known. It is far from each designed
    // height, so a page that fell through to it would spoil the sum.
    return TopPageHeight(top, design) + BottomPageHeight(bottom, design, 999);
  };
  EXPECT_EQ(client(TTopPage::tsMain, TBottomPage::tsInput), 352);
  EXPECT_EQ(client(TTopPage::tsUpdate, TBottomPage::tsUpdateBottom), 184);
  EXPECT_EQ(client(TTopPage::tsPromo, TBottomPage::tsProgress), 289);
  EXPECT_EQ(client(TTopPage::tsOnlineAdds, TBottomPage::tsProgressMarq), 185 + 104);
  EXPECT_EQ(client(TTopPage::tsProgressTop, TBottomPage::tsProgress), 145 + 104);

  // The designed cancel buttons stand right-aligned 7 pixels below their bars.
  EXPECT_EQ(design.CancelButton, (TBounds{392, 58, 125, 28}));
  EXPECT_EQ(design.MarqueeCancelButton, (TBounds{390, 58, 125, 28}));
}

TEST(PageHeights, EachPageFollowsItsLowestControl) {
  // A copy that the later steps change, to show that the heights follow the bounds passed in.
  TPageControlsBounds controls = DesignedPageControlsBounds();
  const struct {
    TTopPage Page;
    int Height;
  } top[] = {{TTopPage::tsMain, 145},   {TTopPage::tsProgressTop, 145}, {TTopPage::tsPromo, 185},
             {TTopPage::tsUpdate, 138}, {TTopPage::tsOnlineAdds, 185},  {TTopPage::None, 0}};
  for (const auto& c : top) EXPECT_EQ(TopPageHeight(c.Page, controls), c.Height) << static_cast<int>(c.Page);
  // The row for None gets back 77, the current height passed as the last argument, whereas a top
  // page of None gives 0.
  const struct {
    TBottomPage Page;
    int Height;
  } bottom[] = {{TBottomPage::tsInput, 207},
                {TBottomPage::tsProgress, 104},
                {TBottomPage::tsProgressMarq, 104},
                {TBottomPage::tsUpdateBottom, 46},
                {TBottomPage::None, 77}};
  for (const auto& c : bottom) EXPECT_EQ(BottomPageHeight(c.Page, controls, 77), c.Height) << static_cast<int>(c.Page);

  // Without its cancel button the marquee page ends below the bar.
  controls.MarqueeCancelVisible = false;
  // The bar ends at 21 + 30 = 51 and 18 pixels follow. With the button the page ends at 58 + 28 +
  // 18 = 104.
  EXPECT_EQ(BottomPageHeight(TBottomPage::tsProgressMarq, controls, 77), 69);
  // Measured from the controls as they stand, not from the design.
  controls.Image2.Top = 20;
  controls.DownloadButton.Height = 40;
  // The image now ends at 20 + 110 = 130, and 18 more make 148; the button ends at 161 + 40 = 201,
  // and 18 more make 219.
  EXPECT_EQ(TopPageHeight(TTopPage::tsUpdate, controls), 148);
  EXPECT_EQ(BottomPageHeight(TBottomPage::tsInput, controls, 77), 219);
}

TEST(ProgressReports, GaugeOnlyWithBothSizesElseCountdownFromTheDownloader) {
  // The gauge needs a total and a read size that are both above zero, whoever reports them.
  // Failing that, a report from the downloader turns into the retry countdown, and one from
  // elsewhere leaves the view as it is. A read size of 0 with a known total, as in the last row,
  // is not enough for the gauge.
  const struct {
    std::int32_t Total, Readed;
    bool FromDownloader;
    TProgressView View;
  } cases[] = {
      {100, 1, false, TProgressView::Gauge},         {100, 1, true, TProgressView::Gauge},
      {-1, -1, true, TProgressView::RetryCountdown}, {0, 500, true, TProgressView::RetryCountdown},
      {-1, -1, false, TProgressView::Unchanged},     {0, 500, false, TProgressView::Unchanged},
      {100, 0, false, TProgressView::Unchanged},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressViewOf(c.Total, c.Readed, c.FromDownloader), c.View)
        << c.Total << " " << c.Readed << " " << c.FromDownloader;
  EXPECT_EQ(GaugePosition(100, 40), 40);
  // More bytes than announced must not push the gauge past its end, so 140 of 100 gives 100.
  EXPECT_EQ(GaugePosition(100, 140), 100);
  EXPECT_EQ(RetryCountdownText(30), "Unable to connect. Retrying for 30 seconds...");
  EXPECT_EQ(RetryCountdownText(0), "Unable to connect. Retrying for 0 seconds...");
}

TEST(CancelAndAgreements, AnswersAndBoxesDecide) {
  // A false first argument gives None whatever the second one holds. The second matters only when
  // the first is true, where it picks between stopping the sequence and closing the window.
  EXPECT_EQ(GaugeCancelAction(false, false), TCancelAction::None);
  EXPECT_EQ(GaugeCancelAction(false, true), TCancelAction::None);
  EXPECT_EQ(GaugeCancelAction(true, false), TCancelAction::StopSequence);
  EXPECT_EQ(GaugeCancelAction(true, true), TCancelAction::CloseWindow);

  // The licence is looked at first, so with both boxes unticked the hint names the licence and not
  // the service level. Enter starts the download only in the row where both are ticked; a single
  // tick still moves to the next control.
  const struct {
    bool License, ServiceLevel;
    TAgreementBox Box;
    std::string Hint;
    TEnterOnAgreement Enter;
  } cases[] = {
      {false, false, TAgreementBox::License, "Please accept License agreement", TEnterOnAgreement::NextControl},
      {false, true, TAgreementBox::License, "Please accept License agreement", TEnterOnAgreement::NextControl},
      {true, false, TAgreementBox::ServiceLevel, "Please accept Service Level agreement",
       TEnterOnAgreement::NextControl},
      {true, true, TAgreementBox::None, "", TEnterOnAgreement::StartDownload},
  };
  for (const auto& c : cases) {
    const TAgreementBox box = FirstUnacceptedAgreement(c.License, c.ServiceLevel);
    EXPECT_EQ(box, c.Box) << c.License << c.ServiceLevel;
    // The hint is made from the box found above, and None has to give an empty text.
    EXPECT_EQ(AcceptAgreementHint(box), c.Hint) << c.License << c.ServiceLevel;
    EXPECT_EQ(EnterOnAgreement(c.License, c.ServiceLevel), c.Enter) << c.License << c.ServiceLevel;
  }
}

TEST(Captions, BuiltFromTheProductsNames) {
  // Values fill the "%s" marks from left to right. A mark without a value stays in the text, and
  // values without a mark are dropped, so a mismatch in number is no error.
  const struct {
    std::string Caption;
    std::vector<std::string> Values;
    std::string Expected;
  } cases[] = {
      {WizardTexts::kUpdateMainLabel,
       {"Tillwright for Quayline", "v2.5.1"},
       "Tillwright for Quayline v2.5.1 is available for download"},
      // A value holding "%s" is not filled again.
      {"%s and %s", {"50%s", "x"}, "50%s and x"},
      {"%s %s", {"one"}, "one %s"},
      {"%s", {"one", "two"}, "one"},
      {"none", {"one"}, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCaption(c.Caption, c.Values), c.Expected) << c.Caption;

  // The flag chooses the wording for an update or an installation, and the product's name moves
  // from the front to the end.
  EXPECT_EQ(WizardTitle(false, "Tillwright for Quayline"), "Tillwright for Quayline Installation");
  EXPECT_EQ(WizardTitle(true, "Tillwright for Quayline"), "Update - Tillwright for Quayline");
  // The site's address ends in a slash and the script's name follows it with no second one. The
  // product code goes into the query as it is.
  EXPECT_EQ(ReleaseNotesUrl("https://site.example/", "quayline_tillwright"),
            "https://site.example/tw_redirector.php?product_code=quayline_tillwright&action=get_last_news");
  EXPECT_EQ(DownloadFailureWarning("Timeout"),
            "If you are using some antivirus program try to turn it off until download is complete.\r\nTimeout");
}

TEST(InstallRules, QuotedPackageSilentSwitchAndUninstallKey) {
  // The path holds a space, so it has to be quoted, and the switch must stand outside the quotes
  // to be read as an argument of its own.
  EXPECT_EQ(InstallerCommandLine("/tmp/a b/tw_1.exe"), "\"/tmp/a b/tw_1.exe\" /VERYSILENT");
  // The braces belong to the id and are kept; only the suffix is added behind them.
  EXPECT_EQ(UninstallKey("{0F1E}"),
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0F1E}_is1");
  // The delimiter differs between Windows and other systems, so the expected path is built with
  // the constant.
  EXPECT_EQ(InstalledProgramPath("Folder", "Test Manager.exe"),
            std::string("Folder") + kPathDelimiter + "Test Manager.exe");
}

}  // namespace
