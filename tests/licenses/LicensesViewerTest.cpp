// The real viewer window, shown modally offscreen and closed the ways a user can.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "LicensesTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Acts on the application's modal dialog once it is up. Should the action leave
// it open, the budget closes it and the test fails instead of hanging.
class TModalAnswerer {
 public:
  // Has to be built before the call that opens the dialog, because that call blocks until the
  // dialog closes. The timers fire inside the dialog's own event loop. The budget runs from
  // construction, so it includes the time taken to fetch the text.
  TModalAnswerer(std::function<void(QDialog&)> act, std::chrono::milliseconds budget = 10s) : FAct(std::move(act)) {
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // A dialog that is not visible yet is left for the next tick, 5 ms later.
      if (!dialog || !dialog->isVisible()) return;
      // Stopped before acting, so that an action which processes events cannot be entered a second
      // time.
      FPoll.stop();
      FActed = true;
      FAct(*dialog);
    });
    FWatchdog.setSingleShot(true);
    FWatchdog.setInterval(budget);
    // Keeps running after the action, which is how a dialog left open gets closed. With no modal
    // dialog up it just ends the polling, and ForcedClose stays false.
    QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
      FPoll.stop();
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        FForcedClose = true;
        dialog->reject();
      }
    });
    FPoll.start();
    FWatchdog.start();
  }

  bool Acted() const { return FActed; }
  bool ForcedClose() const { return FForcedClose; }

 private:
  std::function<void(QDialog&)> FAct;
  // As members they stop when the answerer is destroyed, so their handlers cannot run with a
  // dangling this.
  QTimer FPoll, FWatchdog;
  bool FActed = false;
  bool FForcedClose = false;
};

enum class TCloseBy { OkButton, CloseBox };

struct TViewerCase {
  const char* Name;
  void (*Show)();
  const char* Title;
  TCloseBy CloseBy;
};

class AgreementViewer : public ::testing::TestWithParam<TViewerCase> {
 protected:
  // The page is served and the wizard is on screen before any viewer opens: the test compares
  // against the wizard's frame and its window handle, which exist only once it is shown.
  void SetUp() override {
    AgreementViewerHooks::ClearCaches();
    licenses_test::WaitUntilServing(FSite);
    FSite.Set("/", fixtures::Route{.Body = "First line<br/> second line", .ContentType = "text/html"});
    AgreementViewerHooks::SetSiteUrl(QString::fromStdString(FSite.BaseUrl()));
    // A stand-in for the wizard: the viewer centres on it.
    FWizard.setGeometry(300, 200, 534, 352);
    FWizard.show();
    FWizard.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWizard));
  }
  void TearDown() override {
    AgreementViewerHooks::SetSiteUrl(QString());
    AgreementViewerHooks::ClearCaches();
  }

  fixtures::TestServer FSite;
  QWidget FWizard;
};

TEST_P(AgreementViewer, OpensCentredOnTheWizardAndClosesByOkOrCloseBox) {
  const TViewerCase& c = GetParam();
  // Becomes null when the dialog is destroyed, so it can be checked after Show without touching
  // freed memory.
  QPointer<QDialog> seen;
  TModalAnswerer answerer([&](QDialog& dialog) {
    seen = &dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.Title));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.size(), QSize(800, 700));
    EXPECT_EQ(dialog.windowHandle()->transientParent(), FWizard.windowHandle()) << "kept above the wizard";
    // Doubled centres keep the comparison in whole pixels.
    const QRect wizard = FWizard.frameGeometry(), viewer = dialog.frameGeometry();
    // Leaving frames aside, a wizard at x 300 and 534 wide gives 1134, as does a viewer 800 wide
    // at x 167. The tolerance of 1 covers an odd difference in size, which cannot be halved
    // exactly.
    EXPECT_LE(std::abs((2 * viewer.x() + viewer.width()) - (2 * wizard.x() + wizard.width())), 1);
    EXPECT_LE(std::abs((2 * viewer.y() + viewer.height()) - (2 * wizard.y() + wizard.height())), 1);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));

    auto* memo = dialog.findChild<QPlainTextEdit*>();
    auto* ok = dialog.findChild<QPushButton*>();
    // A failed assertion returns from this lambda only and skips the closing step; the watchdog
    // then rejects the dialog so that Show can return.
    ASSERT_TRUE(memo && ok);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("First line\nsecond line"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The text fills everything above the bottom panel; OK sits at its right
    // with 5 pixels above, below and to its right.
    auto* panel = ok->parentWidget();
    // The geometry checks below are relative to the parent, so the button must sit in a panel and
    // not directly in the dialog.
    ASSERT_NE(panel, &dialog);
    EXPECT_EQ(memo->geometry(), QRect(0, 0, dialog.width(), panel->y()));
    EXPECT_EQ(panel->geometry(), QRect(0, panel->y(), dialog.width(), dialog.height() - panel->y()));
    EXPECT_GT(panel->height(), 10);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->geometry().top(), 5);
    // QRect's bottom and right are the last pixels inside, hence the - 1: a button 25 high at 5
    // ends at 29, and in a panel 35 high that leaves 5.
    EXPECT_EQ(panel->height() - 1 - ok->geometry().bottom(), 5);
    EXPECT_EQ(panel->width() - 1 - ok->geometry().right(), 5);

    if (c.CloseBy == TCloseBy::OkButton)
      QTest::mouseClick(ok, Qt::LeftButton);
    else
      dialog.windowHandle()->close();  // what the window system sends for the close box
  });

  // Returns only after the dialog has closed, so the locals captured by reference outlive the
  // action.
  c.Show();

  EXPECT_TRUE(answerer.Acted()) << "the viewer never showed";
  EXPECT_FALSE(answerer.ForcedClose()) << "the viewer did not close";
  EXPECT_TRUE(seen.isNull()) << "the viewer outlived its ShowAgreement call";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Each agreement is paired with one way of closing, so both are covered without running every
// combination.
INSTANTIATE_TEST_SUITE_P(Windows, AgreementViewer,
                         ::testing::Values(TViewerCase{"LicenceClosedByOk", ShowLicenseAgreement, "License Agreement",
                                                       TCloseBy::OkButton},
                                           TViewerCase{"ServiceLevelClosedByCloseBox", ShowServiceLevelAgreement,
                                                       "Service Level Agreement", TCloseBy::CloseBox}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
