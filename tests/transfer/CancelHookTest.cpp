/*
 * Checks that a button handed to a downloader stops a running download only if it is a
 * TCancelButton whose click handler stored a confirmed answer. Each case starts a transfer that
 * stalls partway, and the first progress report with data queues one press by mouse or key. The
 * click handler may run a nested event loop before it stores the answer. A timer then stops
 * whatever the press did not, and the flag it sets tells the two endings apart. A second press
 * after the end checks that the button still clicks.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "TransferTestSupport.h"
#include "fixtures/TestServer.h"
#include "transfer/MI.Downloader.h"
#include "transfer/TCancelButton.h"

using fixtures::Fault;
using fixtures::Route;
using fixtures::TestServer;
using transfer_test::PumpEvents;
using transfer_test::TrackerScope;

namespace {

enum class Slot { Progress, Marquee };
enum class Input { Mouse, Space, Return, Enter };
enum class Kind { Cancel, Plain };

struct HookCase {
  const char* Name;
  Kind ButtonKind;
  Slot Where;
  Input How;
  bool Answer;  // what the click handler stores as the user's answer
  // 0 asks no question, so the answer is stored at once.
  int ModalMs;  // a question that keeps its own event loop running this long
  // Expected outcome: true if the press alone must end the download.
  bool Cancels;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes.
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.Name; }

class CancelHookTest : public testing::TestWithParam<HookCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(dir.isValid());
    // Part of the body, then nothing: only a stop ends the download.
    server.Set("/pkg", Route{.Body = std::string(300000, 'p'), .FaultMode = Fault::Stall, .FaultAfter = 50000});
    auto* layout = new QVBoxLayout(&window);
    cancel = new TCancelButton("Cancel", &window);
    marquee = new TCancelButton("Cancel", &window);
    plain = new QPushButton("Other", &window);
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (QPushButton* b : {static_cast<QPushButton*>(cancel), static_cast<QPushButton*>(marquee), plain}) {
      b->setAutoDefault(true);  // Return and Enter click it, as on the wizard
      layout->addWidget(b);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the server is still there to let go of its stalled
    // reply.
    server.ReleaseStalls();
    PumpEvents(std::chrono::milliseconds(20));
  }

  // Members are destroyed in reverse order: the window and its child buttons go first, the tracker
  // last.
  TrackerScope tracker;
  TestServer server;
  QTemporaryDir dir;
  QWidget window;
  TCancelButton* cancel = nullptr;
  TCancelButton* marquee = nullptr;
  QPushButton* plain = nullptr;
};

void Press(QPushButton* button, Input how) {
  switch (how) {
    case Input::Mouse:
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    case Input::Space:
      QTest::keyClick(button, Qt::Key_Space);
      return;
    case Input::Return:
      QTest::keyClick(button, Qt::Key_Return);
      return;
    case Input::Enter:
      QTest::keyClick(button, Qt::Key_Enter);
      return;
  }
}

TEST_P(CancelHookTest, OnlyAConfirmedCancelButtonStopsTheDownload) {
  const HookCase& c = GetParam();
  // A plain button ignores the slot here; the slot still decides below which setter receives it.
  QPushButton* button = c.ButtonKind == Kind::Plain ? plain : (c.Where == Slot::Progress ? cancel : marquee);
  int clicks = 0;
  // Connected before the downloader gets the button: Qt runs slots in connection order, so one
  // connected later finds the answer already stored.
  QObject::connect(button, &QAbstractButton::clicked, [&] {
    ++clicks;
    if (c.ModalMs > 0) {
      QEventLoop question;
      QTimer::singleShot(c.ModalMs, &question, &QEventLoop::quit);
      question.exec();
    }
    // The cast gives null for the plain button, so its case stores no answer although Answer is
    // true.
    if (auto* b = qobject_cast<TCancelButton*>(button)) b->SetCancelConfirmed(c.Answer);
  });

  const QString target = dir.filePath("tw_package.exe");
  QString error;
  TDownloader downloader(QString::fromStdString(server.Url("/pkg")), target);
  bool pressed = false, stoppedByTest = false;
  auto stopLater = [&](int ms) {
    QTimer::singleShot(ms, [&] {
      stoppedByTest = true;
      downloader.StopDownload();
    });
  };
  downloader.SetErrorStr(&error)->SetProgressInterval(0)->SetProgressCallback(
      [&](TObject*, std::int32_t, std::int32_t readed) {
        // Later reports must not press again, and a report without data comes too early.
        if (pressed || readed <= 0) return;
        pressed = true;
        // Queued so that the press runs as its own event, after this callback has returned.
        QTimer::singleShot(0, [&] {
          Press(button, c.How);
          // A download that was not cancelled goes on until the test stops it.
          stopLater(c.Cancels ? 10000 : 300);
        });
      });
  if (c.Where == Slot::Progress)
    downloader.SetCancelBtn(button);
  else
    downloader.SetCancelMarqBtn(button);
  downloader.StartDownload();

  EXPECT_TRUE(pressed);
  EXPECT_EQ(clicks, 1);
  // Declined: the 300 ms timer ends it and the flag is true. Confirmed: it must end before the
  // 10000 ms fallback.
  EXPECT_EQ(stoppedByTest, !c.Cancels);
  // A second request would mean that the stop was taken for a failure and retried.
  EXPECT_EQ(server.CountFor("/pkg"), 1u);
  EXPECT_EQ(error, "") << "a stop records no failure";
  EXPECT_TRUE(tracker->Exceptions().isEmpty());

  // Once the download has ended the button is a plain button again.
  PumpEvents(std::chrono::milliseconds(20));
  Press(button, c.How);
  // One click during the download and one after it.
  EXPECT_EQ(clicks, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, CancelHookTest,
    testing::Values(HookCase{"ConfirmedByMouse", Kind::Cancel, Slot::Progress, Input::Mouse, true, 0, true},
                    HookCase{"ConfirmedBySpace", Kind::Cancel, Slot::Marquee, Input::Space, true, 0, true},
                    HookCase{"ConfirmedByReturn", Kind::Cancel, Slot::Progress, Input::Return, true, 0, true},
                    HookCase{"ConfirmedByEnter", Kind::Cancel, Slot::Marquee, Input::Enter, true, 0, true},
                    HookCase{"ConfirmedAfterAModalQuestion", Kind::Cancel, Slot::Progress, Input::Mouse, true, 150,
                             true},
                    HookCase{"Declined", Kind::Cancel, Slot::Progress, Input::Mouse, false, 0, false},
                    HookCase{"PlainButtonNeverCancels", Kind::Plain, Slot::Marquee, Input::Space, true, 0, false}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.Name); });

}  // namespace
