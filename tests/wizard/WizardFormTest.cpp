// The portable main form over the recording UI and the fake loop's clock: what
// creation shows in each mode, the close box's exit question, the progress
// display, the cancel questions, the banner rotation and the agreement check
// before a download. Natively and under Wine.
#include <gtest/gtest.h>

#include "WizardFormFixture.h"
#include "analytics/uSendThread.h"
#include "diagnostics/uMachineToken.h"
#include "profile/uConstants.h"

namespace {

using namespace fixtures;

// The table names pages by pointer to member, because the controls exist only once Make has built
// the form. The install row expects two blanks in "Tillwright  is", where the version would stand;
// the update row has "v2.5" there, from the argument "2.5".
TEST_F(WizardForm, CreationShowsTheModesStartPagesTitleAndCaptions) {
  const struct {
    const std::vector<std::string>* Arguments;
    IPage* TWizardControls::*Top;
    IPage* TWizardControls::*Bottom;
    const char* Title;
    const char* UpdateLabel;
  } cases[] = {
      {&kInstall, &TWizardControls::tsMain, &TWizardControls::tsInput, "Tillwright Installation",
       "Tillwright  is available for download"},
      {&kUpdate, &TWizardControls::tsUpdate, &TWizardControls::tsUpdateBottom, "Update - Tillwright",
       "Tillwright v2.5 is available for download"},
  };
  for (const auto& c : cases) {
    // Replaces the previous row's form, so C() and Window() must be read again after it and not
    // kept across rows.
    TTestForm& form = Make(*c.Arguments);
    EXPECT_EQ(form.UpdateMode(), c.Arguments == &kUpdate);
    EXPECT_EQ(C().pcTop->ActivePage(), C().*c.Top) << c.Title;
    EXPECT_EQ(C().pcBottom->ActivePage(), C().*c.Bottom) << c.Title;
    EXPECT_EQ(Ui.ApplicationTitle, c.Title);
    EXPECT_EQ(Window().Caption(), c.Title);
    EXPECT_EQ(Ui.MainForm(), &form.Form());
    EXPECT_EQ(C().lUpdateMainLabel->Caption(), c.UpdateLabel);
    EXPECT_EQ(C().wlOpenReleaseNotes->Url(),
              "https://www.example.test/tw_redirector.php?product_code=TW&action=get_last_news");
    EXPECT_EQ(Window().Skin, "the skin");
    // Compares the references, so the three images must share the one logo object and not just
    // show equal pictures.
    for (IImage* logo : {C().iMainLogo, C().iLogoProgress, C().Image2}) EXPECT_EQ(logo->Picture(), form.Logo);
    EXPECT_EQ(C().lbProcess->Caption(), "");
    EXPECT_EQ(C().lbProgressMarguee->Caption(), "");
    // The headers show "&" as typed.
    EXPECT_FALSE(TRecordingForm::RecordOf(C().lbHeader).ShowAccelChar);
    EXPECT_FALSE(TRecordingForm::RecordOf(C().lblHeaderProgress).ShowAccelChar);
    // The window is as high as its two active pages.
    EXPECT_EQ(Window().ClientHeight(), C().pcTop->Bounds().Height + C().pcBottom->Bounds().Height);
    EXPECT_FALSE(form.PromoTimer().Enabled());
    // The cancel buttons come last, after every designed control.
    const auto& order = Window().Controls();
    // Fatal, because with fewer than two controls the index size() - 2 below would wrap around.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], C().FCancelButton);
    EXPECT_EQ(order.back(), C().FCancelMargButton);
  }
}

// Creation reports the opening but holds the sending, and it leaves the ad fetch for the message
// loop. Nothing pumps the loop before ProcessMessages, so the checks above that call see creation
// alone.
TEST_F(WizardForm, CreationBindsTheConstantsOpensAnalyticsAndStartsTheAdFetchesOnceTheLoopRuns) {
  Make(kInstall);
  EXPECT_TRUE(AnalyticsSendingHeld()) << "no report may leave before the window shows";
  EXPECT_EQ(Tracker->ClientIds(), std::vector<std::string>{GetMachineClientToken()});
  EXPECT_EQ(Tracker->Events(), (std::vector<std::pair<TActionTypes, std::string>>{{atOpen, "Mini Installer"}}));
  EXPECT_EQ(TConstants::GetInstance()->ConstInterface(), static_cast<IConstInterface*>(&Make(kInstall)));
  EXPECT_TRUE(Ads.Fetches.empty()) << "creation does not start them itself";
  Loop.ProcessMessages();
  EXPECT_FALSE(AnalyticsSendingHeld()) << "the reports leave once the loop runs";
  // Two forms were created but one fetch is recorded: the work the first form left for the loop
  // must lapse with that form.
  EXPECT_EQ(Ads.Fetches, std::vector<std::string>{"https://ads.example.test/zone x10"})
      << "only the living form's fetches start";
  // The replacement form is built before the old one is destroyed, so the reports run open, open,
  // close.
  const auto events = Tracker->Events();
  EXPECT_EQ(events[1], (std::pair<TActionTypes, std::string>{atOpen, "Mini Installer"}));
  EXPECT_EQ(events[2], (std::pair<TActionTypes, std::string>{atClose, "Mini Installer"})) << "the first form went";
}

// Covers No, Yes and confirmation switched off. In the last row a No is queued but must not be
// used: the window closes without a question.
TEST_F(WizardForm, CloseBoxAsksTheExitQuestionUnlessConfirmationIsOff) {
  const struct {
    bool NeedConfirmation;
    bool Answer;
    bool Asked;
    bool Closes;
  } cases[] = {
      {true, false, true, false},
      {true, true, true, true},
      {false, false, false, true},
  };
  for (const auto& c : cases) {
    TTestForm& form = Make(kInstall);
    // The UI and the exit codes belong to the fixture and last through the loop, so the previous
    // row's records are cleared. CloseCount needs no reset, as it belongs to the new form's
    // window.
    Ui.Questions.clear();
    Ui.QuestionOwners.clear();
    ExitCodes.clear();
    form.SetNeedExitConfirmation(c.NeedConfirmation);
    Ui.Answers = {c.Answer};
    Window().Close();
    EXPECT_EQ(Ui.Questions,
              c.Asked ? std::vector<std::string>{"Are you sure you want to exit setup?"} : std::vector<std::string>{});
    if (c.Asked) {
      EXPECT_EQ(Ui.QuestionOwners.front(), &form.Form());
    }
    EXPECT_EQ(Window().CloseCount, c.Closes ? 1 : 0);
    // ThrowOnExit is off, so the terminator records the code and returns, and the form can still
    // be examined.
    EXPECT_EQ(ExitCodes, c.Closes ? std::vector<int>{0} : std::vector<int>{});
  }
}

// The button must take the same way out as the close box: the same question, then exit code 0.
TEST_F(WizardForm, UpdatePagesCancelButtonClosesThroughTheExitQuestion) {
  Make(kUpdate);
  Ui.Answers = {true};
  C().btCancelUpdateBottom->OnClick();
  EXPECT_EQ(Ui.Questions, std::vector<std::string>{"Are you sure you want to exit setup?"});
  EXPECT_EQ(ExitCodes, std::vector<int>{0});
}

// A known total shows the gauge, with the position held to the maximum: 1500 of 1000 gives 1000. A
// retry time without a total shows the marquee page with the countdown. With neither, the input
// page stays.
TEST_F(WizardForm, ProgressShowsTheGaugeOrTheRetryCountdown) {
  const struct {
    std::int32_t Total, Readed;
    std::optional<int> RetryLeft;
    IPage* TWizardControls::*Bottom;
    int Max, Position;
    const char* Marquee;
  } cases[] = {
      {1000, 250, std::nullopt, &TWizardControls::tsProgress, 1000, 250, ""},
      {1000, 1500, std::nullopt, &TWizardControls::tsProgress, 1000, 1000, ""},
      {0, 0, 27, &TWizardControls::tsProgressMarq, 100, 0, "Unable to connect. Retrying for 27 seconds..."},
      {0, 0, std::nullopt, &TWizardControls::tsInput, 100, 0, ""},
  };
  for (const auto& c : cases) {
    TTestForm& form = Make(kInstall);
    // A known starting maximum, so that the two rows without a total can show that the gauge was
    // left alone at 100 and 0.
    C().prMain->SetMaxValue(100);
    bool handled = false;
    // Posted before the report and not pumped by the test, so the flag turns true only if
    // DownloadProgress itself runs the loop.
    Loop.Post([&handled] { handled = true; });
    form.DownloadProgress(c.Total, c.Readed, c.RetryLeft);
    EXPECT_EQ(C().pcBottom->ActivePage(), C().*c.Bottom) << c.Total << " " << c.Readed;
    EXPECT_EQ(C().prMain->MaxValue(), c.Max);
    EXPECT_EQ(C().prMain->Progress(), c.Position);
    EXPECT_EQ(C().lbProgressMarguee->Caption(), c.Marquee);
    EXPECT_TRUE(handled) << "a report handles the waiting messages";
  }
}

// In install mode a Yes sets CancelPressed and ends nothing yet. In update mode a Yes leads to the
// exit question instead, and CancelPressed stays false whichever answer that gets; a second Yes
// ends the process with code 0.
TEST_F(WizardForm, CancelQuestionsAndWhatTheirAnswersLeadTo) {
  const struct {
    // Picks which of the two cancel buttons is pressed, the marquee page's or the gauge page's;
    // both must ask the same question.
    bool Marquee;
    const std::vector<std::string>* Arguments;
    std::deque<bool> Answers;
    bool CancelPressed;
    std::vector<std::string> Questions;
    std::vector<int> Exits;
  } cases[] = {
      {false, &kInstall, {false}, false, {"Are you sure you want to cancel progress and exit setup?"}, {}},
      {false, &kInstall, {true}, true, {"Are you sure you want to cancel progress and exit setup?"}, {}},
      {false, &kUpdate, {false}, false, {"Are you sure you want to cancel progress and exit setup?"}, {}},
      // Update mode: a Yes goes on to the exit question, whose No keeps the download.
      {false,
       &kUpdate,
       {true, false},
       false,
       {"Are you sure you want to cancel progress and exit setup?", "Are you sure you want to exit setup?"},
       {}},
      {false,
       &kUpdate,
       {true, true},
       false,
       {"Are you sure you want to cancel progress and exit setup?", "Are you sure you want to exit setup?"},
       {0}},
      {true, &kInstall, {true}, true, {"Are you sure you want to cancel progress and exit setup?"}, {}},
      {true, &kUpdate, {false}, false, {"Are you sure you want to cancel progress and exit setup?"}, {}},
  };
  for (const auto& c : cases) {
    TTestForm& form = Make(*c.Arguments);
    Ui.Questions.clear();
    ExitCodes.clear();
    Ui.Answers = c.Answers;
    (c.Marquee ? C().FCancelMargButton : C().FCancelButton)->OnClick();
    EXPECT_EQ(Ui.Questions, c.Questions);
    EXPECT_EQ(Download.Cancels, 0) << "no download runs";
    EXPECT_EQ(form.CancelPressed(), c.CancelPressed);
    EXPECT_EQ(ExitCodes, c.Exits);
  }
}

// The banner's width tells which one shows: 101 is the first and 110 the tenth and last.
TEST_F(WizardForm, BannersRotateAtOnceThenEveryIntervalAndARestartGoesOn) {
  TTestForm& form = Make(kInstall);
  form.StartPromoRotation();
  EXPECT_TRUE(form.PromoTimer().Enabled());
  Loop.Advance(1);
  EXPECT_EQ(PromoWidth(), 101) << "the first banner at once";
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsPromo);
  // The first tick comes at once, so the full interval is checked after it and holds for the ticks
  // that follow.
  EXPECT_EQ(form.PromoTimer().Interval(), 10000);
  // One step short of the interval, so the banner must not have changed; the next single step
  // completes the 10000.
  Loop.Advance(9999);
  EXPECT_EQ(PromoWidth(), 101);
  Loop.Advance(1);
  EXPECT_EQ(PromoWidth(), 102);
  // Eight intervals lead from the second banner, 102, to the tenth, 110.
  Loop.Advance(10000 * 8);
  EXPECT_EQ(PromoWidth(), 110);
  Loop.Advance(10000);
  EXPECT_EQ(PromoWidth(), 101) << "the list wraps";
  Loop.Advance(20000);
  EXPECT_EQ(PromoWidth(), 103);

  form.StopPromoRotation();
  EXPECT_FALSE(form.PromoTimer().Enabled());
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsMain);
  // Two more intervals pass after the stop. The picture stays at 103, which shows that the timer
  // is really off.
  Loop.Advance(20000);
  EXPECT_EQ(PromoWidth(), 103);

  // A later run starts over with the list's second banner, at once.
  form.StartPromoRotation();
  Loop.Advance(1);
  EXPECT_EQ(PromoWidth(), 102);
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsPromo);
}

// Ads come from the source in list order, one for each interval, and take the top page from the
// built-in banners until one of them fails.
TEST_F(WizardForm, AdsTakeTheTopPageInTurnUntilOneFailsThenBannersFollow) {
  Ads.Ads = {{"PNG 201", "https://ads.example.test/a", "https://ads.example.test/view-a"},
             {"PNG 202", "https://ads.example.test/b", ""},
             {"PNG 203", "https://ads.example.test/c", "https://ads.example.test/view-c"}};
  TTestForm& form = Make(kInstall);
  auto adWidth = [this] { return C().imgOnlineAdds->Picture() ? C().imgOnlineAdds->Picture()->Width() : 0; };
  form.StartPromoRotation();
  Loop.Advance(1);
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsOnlineAdds);
  EXPECT_EQ(adWidth(), 201);
  C().imgOnlineAdds->OnClick();
  EXPECT_EQ(Ads.Opened, std::vector<std::string>{"https://ads.example.test/a"});
  // Three intervals lead through 202 and 203 back to 201. The views are a, c, a, because the
  // second ad has no view address to fetch.
  Loop.Advance(10000 * 3);
  EXPECT_EQ(adWidth(), 201) << "the list wraps";
  EXPECT_EQ(Ads.Views, (std::vector<std::string>{"https://ads.example.test/view-a", "https://ads.example.test/view-c",
                                                 "https://ads.example.test/view-a"}));
  EXPECT_EQ(PromoWidth(), 0) << "no built-in banner while ads show";

  // A later run starts over with the first ad.
  Loop.Advance(10000);
  // The rotation is moved on to the second ad first, so that the return to 201 proves a fresh
  // start. Banners differ here: their restart shows the second one.
  EXPECT_EQ(adWidth(), 202);
  form.StartPromoRotation();
  Loop.Advance(1);
  EXPECT_EQ(adWidth(), 201);

  // An ad can fail in two ways: the decoder rejects its picture, or the fetch of its view address
  // fails though the picture is good.
  const struct {
    const char* Name;
    TAdView Bad;
    const char* FailingView;
  } failures[] = {
      {"picture", {"not a picture", "https://ads.example.test/x", ""}, ""},
      {"view fetch",
       {"PNG 204", "https://ads.example.test/y", "https://ads.example.test/view-y"},
       "https://ads.example.test/view-y"},
  };
  for (const auto& f : failures) {
    // A good ad waits behind the bad one, to show that a single failure drops the rest of the list
    // as well.
    Ads.Ads = {f.Bad, {"PNG 205", "https://ads.example.test/z", ""}};
    Ads.FailingView = f.FailingView;
    form.StartPromoRotation();
    Loop.Advance(1);
    EXPECT_TRUE(Ads.Ads.empty()) << f.Name << ": one bad ad ends the ads";
    EXPECT_EQ(C().pcTop->ActivePage(), C().tsPromo) << f.Name;
    // Which banner shows depends on how far their rotation has got by then, so the test accepts
    // one of any width above 100.
    EXPECT_GT(PromoWidth(), 100) << f.Name;
  }
}

// The link must work by mouse and keyboard alike. Enter and Space open the address; a letter and
// Tab open nothing and pass through unchanged.
TEST_F(WizardForm, TheReleaseNotesLinkOpensOnClickEnterAndSpace) {
  Make(kUpdate);
  const std::string url = "https://www.example.test/tw_redirector.php?product_code=TW&action=get_last_news";
  C().wlOpenReleaseNotes->OnClick();
  EXPECT_EQ(Ads.Opened, std::vector<std::string>{url});
  const struct {
    char Key;
    bool Opens;
  } keys[] = {{'\r', true}, {' ', true}, {'a', false}, {'\t', false}};
  for (const auto& k : keys) {
    Ads.Opened.clear();
    // The handler takes the key by reference and sets it to 0 once used, so it gets a variable
    // that can be compared with the table afterwards.
    char key = k.Key;
    C().wlOpenReleaseNotes->OnKeyPress(key);
    EXPECT_EQ(Ads.Opened, k.Opens ? std::vector<std::string>{url} : std::vector<std::string>{}) << int{k.Key};
    // A key that followed the link types nothing more.
    EXPECT_EQ(key, k.Opens ? 0 : k.Key) << int{k.Key};
  }
}

// No rotation has started, so there is no current ad, and a click on the image must not open an
// address.
TEST_F(WizardForm, ABannerOrNoAdLeavesTheAdClickWithoutTarget) {
  Make(kInstall);
  C().imgOnlineAdds->OnClick();
  EXPECT_TRUE(Ads.Opened.empty());
}

// Stopping goes back to the page of the form's mode: tsUpdate here, where install mode returns to
// tsMain.
TEST_F(WizardForm, UpdateModeStopsRotationOnTheUpdatePage) {
  TTestForm& form = Make(kUpdate);
  form.StartPromoRotation();
  Loop.Advance(1);
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsPromo);
  form.StopPromoRotation();
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsUpdate);
}

TEST_F(WizardForm, DownloadStartsOnlyWithBothAgreementsAccepted) {
  TTestForm& form = Make(kInstall);
  auto& hint = static_cast<fixtures::TRecordingBalloonHint&>(*Window().BalloonHint());
  // One agreement alone is not enough: the click starts no download, and the hint points at the
  // box still unchecked.
  C().chkAgreeWithLicense->SetChecked(true);
  C().btDownload->OnClick();
  EXPECT_TRUE(form.Downloads.empty());
  EXPECT_EQ(hint.At(), C().chkAgreeWithLevelAgreement);
  EXPECT_EQ(hint.Text(), "Please accept Service Level agreement");
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsMain);

  C().chkAgreeWithLevelAgreement->SetChecked(true);
  C().btDownload->OnClick();
  // Fatal, since the lines below index the first call. The count of one also shows that the
  // refused click left nothing behind to run later.
  ASSERT_EQ(form.Downloads.size(), 1u);
  EXPECT_EQ(form.Downloads[0].Url, "https://dl.example.test/tw.exe");
  EXPECT_TRUE(form.Downloads[0].HandCancelButtons);
  // RunSequence is off, so the download sequence itself did not run: the change of page and the
  // removal of the hint are the work of the click.
  EXPECT_EQ(C().pcTop->ActivePage(), C().tsProgressTop);
  EXPECT_EQ(hint.At(), nullptr);
}

}  // namespace
