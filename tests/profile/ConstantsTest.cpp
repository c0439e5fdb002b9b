/*
 * Checks that the one TConstants object passes on the answers of whichever IConstInterface is
 * installed, character for character, and throws EInvalidOperation while none is.
 */
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "profile/uConstants.h"

namespace {

class TProvider final : public IConstInterface {
 public:
  std::string GetGoogleAnalyticsTrackID() override { return "UA-1-2"; }
  std::string GetBaseManagerSiteUrl() override { return " http://site.test/ "; }
  std::string GetShortManagerName() override { return "Quayline mini-installer"; }
  std::string GetDisplayProjectName() override { return "Corvane Quayline mini-installer"; }
  // The trailing tab, like the blanks around the site address, would vanish if the getters trimmed
  // anything, so the comparisons below would catch it.
  std::string GetProductCode() override { return "quayline_tillwright\t"; }
};

TEST(Constants, AreTheProvidersAnswersUntouchedFromOneObject) {
  TConstants* constants = TConstants::GetInstance();
  ASSERT_NE(constants, nullptr);
  EXPECT_EQ(TConstants::GetInstance(), constants);

  constants->SetConstInterface(nullptr);
  EXPECT_THROW(constants->ProductCode(), EInvalidOperation) << "no values of its own";

  TProvider provider;
  constants->SetConstInterface(&provider);
  EXPECT_EQ(constants->GoogleAnalyticsTrackID(), "UA-1-2");
  EXPECT_EQ(constants->BaseManagerSiteUrl(), " http://site.test/ ") << "trimming is the reader's";
  EXPECT_EQ(constants->ShortManagerName(), "Quayline mini-installer");
  EXPECT_EQ(constants->DisplayProjectName(), "Corvane Quayline mini-installer");
  EXPECT_EQ(constants->ProductCode(), "quayline_tillwright\t");
  // The shared object outlives this test but the provider does not, so it must be detached before
  // the scope ends.
  constants->SetConstInterface(nullptr);
}

}  // namespace
