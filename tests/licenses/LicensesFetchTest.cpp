// Where each agreement's text comes from: the site once, the built-in copy when
// the site gives nothing usable, and the cache that keeps either for the run.
#include <ProductSettings.h>
#include <gtest/gtest.h>

#include <memory>

#include "LicensesTestSupport.h"

using licenses_test::AsMemoText;
using licenses_test::TRecordingPresenter;
using licenses_test::WaitUntilServing;

namespace {

// One agreement with all that the shared tests need: the call that shows it, pointers to the live
// cache variables, and what the site and the resources are expected to be asked for.
struct TAgreementCase {
  const char* Name;
  void (*Show)();
  QString* Cache;
  QString* OtherCache;
  const char* Title;
  const char* Target;  // what the site is asked for
  const char* Resource;
};

const TAgreementCase kAgreements[] = {
    {"Licence", ShowLicenseAgreement, &LicenseAgreementText, &ServiceLevelAgreementText, "License Agreement",
     "/?req=license&id=121", "LicenseAgreement"},
    {"ServiceLevel", ShowServiceLevelAgreement, &ServiceLevelAgreementText, &LicenseAgreementText,
     "Service Level Agreement", "/?req=license&id=163", "ServiceLevelAgreement"},
};

QString SiteOf(const fixtures::TestServer& server) { return QString::fromStdString(server.BaseUrl()); }

fixtures::Route Page(std::string body, int status = 200) {
  fixtures::Route route;
  route.Body = std::move(body);
  route.ContentType = "text/html";
  route.Status = status;
  return route;
}

// The caches and the site address outlive a single test, so they are reset on both sides of each
// one. The presenter is a member, so its hook is in place before SetUp and stays until after
// TearDown.
class AgreementSource : public ::testing::TestWithParam<TAgreementCase> {
 protected:
  void SetUp() override { AgreementViewerHooks::ClearCaches(); }
  void TearDown() override {
    // An empty address selects the one in ProductSettings again, as the AgreementUrl test checks.
    AgreementViewerHooks::SetSiteUrl(QString());
    AgreementViewerHooks::ClearCaches();
  }
  QString BuiltIn() const { return LoadResourceText(QString::fromLatin1(GetParam().Resource)); }

  TRecordingPresenter FPresenter;
};

TEST_P(AgreementSource, AsksAWorkingSiteOnceAndShowsItsTextAgainFromTheCache) {
  const TAgreementCase& a = GetParam();
  fixtures::TestServer site;
  WaitUntilServing(site);
  // The conversion turns "<br/> " into one line break and "<p>" into two, and drops "</p>". The
  // two leading blanks must survive both in the cache and in the memo.
  const std::string page = "  Terms<br/> apply<p>in full.</p>";
  site.Set("/", Page(page));
  AgreementViewerHooks::SetSiteUrl(SiteOf(site));

  a.Show();
  a.Show();

  const auto requests = site.RequestsFor("/");
  // Asserted rather than expected, because the first element is read next.
  ASSERT_EQ(requests.size(), 1u) << "the second click must not ask the site again";
  EXPECT_EQ(requests[0].Method, "GET");
  EXPECT_EQ(requests[0].Target, a.Target);
  ASSERT_EQ(FPresenter.Shown.size(), 2u);
  for (const auto& shown : FPresenter.Shown) {
    EXPECT_EQ(shown.Title, QString::fromLatin1(a.Title));
    EXPECT_EQ(shown.Text, QStringLiteral("  Terms\napply\n\nin full."));
  }
  EXPECT_EQ(*a.Cache, QString::fromStdString(page)) << "the page is kept as it came, untrimmed";
  EXPECT_TRUE(a.OtherCache->isEmpty()) << "each agreement has its own cache";
}

// How the site fails; every way ends with the built-in copy remembered.
enum class TSiteFailure { ClosedPort, Status500, BlankPage, EmptyPage };

TEST_P(AgreementSource, SiteFailuresShowAndRememberTheBuiltInCopy) {
  const TAgreementCase& a = GetParam();
  // All failures run within one test, so each round has to empty the caches and the recorded
  // viewers itself; otherwise the copy remembered from the previous round would answer.
  for (const TSiteFailure failure :
       {TSiteFailure::ClosedPort, TSiteFailure::Status500, TSiteFailure::BlankPage, TSiteFailure::EmptyPage}) {
    SCOPED_TRACE(static_cast<int>(failure));
    AgreementViewerHooks::ClearCaches();
    FPresenter.Shown.clear();
    fixtures::TestServer failing;
    // Needed even for the closed port case, where this server is never asked: it is still stopped
    // at the end of the round.
    WaitUntilServing(failing);
    switch (failure) {
      case TSiteFailure::ClosedPort:
        AgreementViewerHooks::SetSiteUrl(QString::fromStdString(fixtures::TestServer::ClosedPortUrl("")));
        break;
      case TSiteFailure::Status500:
        failing.Set("/", Page("Internal error", 500));
        break;
      case TSiteFailure::BlankPage:
        // Arrives with status 200, yet a page of nothing but white space counts as no text.
        failing.Set("/", Page(" \r\n\t \r\n"));
        break;
      case TSiteFailure::EmptyPage:
        failing.Set("/", Page(""));
        break;
    }
    // The closed port case has already set its address; setting this one would lead it to a server
    // that answers.
    if (failure != TSiteFailure::ClosedPort) AgreementViewerHooks::SetSiteUrl(SiteOf(failing));

    a.Show();
    ASSERT_EQ(FPresenter.Shown.size(), 1u);
    EXPECT_EQ(FPresenter.Shown[0].Text, AsMemoText(BuiltIn()));
    EXPECT_EQ(*a.Cache, BuiltIn());

    // Even a site that answers now is not asked: the built-in copy stays for the run.
    fixtures::TestServer working;
    WaitUntilServing(working);
    working.Set("/", Page("fresh text"));
    AgreementViewerHooks::SetSiteUrl(SiteOf(working));
    a.Show();
    // The probe used its own path, so zero here means that the agreement was not requested.
    EXPECT_EQ(working.CountFor("/"), 0u);
    ASSERT_EQ(FPresenter.Shown.size(), 2u);
    EXPECT_EQ(FPresenter.Shown[1].Text, AsMemoText(BuiltIn()));
  }
}

TEST_P(AgreementSource, AFailureWhileShowingFallsBackToTheBuiltInCopyAndKeepsTheCache) {
  const TAgreementCase& a = GetParam();
  fixtures::TestServer site;
  WaitUntilServing(site);
  site.Set("/", Page("web text"));
  AgreementViewerHooks::SetSiteUrl(SiteOf(site));
  // The presenter records a viewer before it throws, so the failed attempt is counted too: one
  // click yields the web text first and the built-in copy second.
  FPresenter.FailuresLeft = 1;

  a.Show();
  ASSERT_EQ(FPresenter.Shown.size(), 2u) << "a second viewer follows the failed one";
  EXPECT_EQ(FPresenter.Shown[0].Text, QStringLiteral("web text"));
  EXPECT_EQ(FPresenter.Shown[1].Text, AsMemoText(BuiltIn()));
  EXPECT_EQ(FPresenter.Shown[1].Title, QString::fromLatin1(a.Title));
  // A failure to show says nothing about the page, so the built-in copy must not replace it in the
  // cache. The next click, with no failures left, shows the web text without a second request.
  EXPECT_EQ(*a.Cache, QStringLiteral("web text"));

  a.Show();
  ASSERT_EQ(FPresenter.Shown.size(), 3u);
  EXPECT_EQ(FPresenter.Shown[2].Text, QStringLiteral("web text"));
  EXPECT_EQ(site.CountFor("/"), 1u);
}

// The generator makes the case name part of the test name, so Name may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Agreements, AgreementSource, ::testing::ValuesIn(kAgreements),
                         [](const auto& info) { return std::string(info.param.Name); });

// The query is passed without a leading slash; the slash between it and the site root is added by
// AgreementUrl.
TEST(AgreementUrl, IsTheSiteRootASlashAndTheQuery) {
  AgreementViewerHooks::SetSiteUrl(QString());
  EXPECT_EQ(AgreementViewerHooks::AgreementUrl(QStringLiteral("?req=license&id=121")),
            QString::fromUtf8(ProductSettings::AgreementSiteUrl) + QStringLiteral("/?req=license&id=121"));
}

}  // namespace
