// The banner list's rules over banners in memory and a decoder that takes
// "PNG <width>" for a picture: numbering, turns, and what a missing or broken
// banner does. Natively and under Wine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/uPromoInfo.h"
#include "fixtures/FakePictureDecoder.h"
#include "platform/Exception.h"

namespace {

using fixtures::TFakeDecoder;

// Banners "PROMO_1".."PROMO_<count>", the n-th one 100 + n wide.
class PromoInfo : public ::testing::Test {
 protected:
  // SetPictureDecoder hands back the decoder it replaces, and TearDown puts that one back. Without
  // this the global pointer would still point at FDecoder after the fixture is gone.
  void SetUp() override { FPrevious = SetPictureDecoder(&FDecoder); }
  void TearDown() override { SetPictureDecoder(FPrevious); }

  // The returned source captures the count and the replacements by value, so it can outlive this
  // call. A replacement is keyed by the 1-based banner number: {2, "GIF89a"} changes the bytes of
  // PROMO_2 alone.
  TPromoSource Banners(int count, std::map<int, std::string> replaced = {}) {
    return [count, replaced](const std::string& name) -> std::string {
      // In "PROMO_7" the underscore is at position 5, so the number is read from position 6 on and
      // gives 7.
      const int index = std::stoi(name.substr(name.find('_') + 1));
      if (name.rfind("PROMO_", 0) != 0 || index < 1 || index > count) throw EResNotFound("Resource " + name);
      const auto found = replaced.find(index);
      return found != replaced.end() ? found->second : "PNG " + std::to_string(100 + index);
    };
  }

  // A null item is written down as 0, which cannot be mistaken for a banner because numbering
  // starts at 1.
  static std::vector<int> NextIndexes(TPromoInfo& list, int calls) {
    std::vector<int> indexes;
    for (int i = 0; i < calls; ++i) {
      TPromoInfoItem* item = list.GetNextPromo();
      indexes.push_back(item ? item->Index : 0);
    }
    return indexes;
  }

 private:
  TFakeDecoder FDecoder;
  IPictureDecoder* FPrevious = nullptr;
};

// The position starts at -1. The first turn over an empty list moves it to 0, and further turns
// leave it there.
TEST_F(PromoInfo, EmptyListHandsOutNothingAndRestsAtZero) {
  TPromoInfo list(Banners(0));
  EXPECT_EQ(list.PromotionCount(), 0);
  EXPECT_EQ(list.LastPromoIndex, -1);
  EXPECT_EQ(list.GetNextPromo(), nullptr);
  EXPECT_EQ(list.LastPromoIndex, 0);
  EXPECT_EQ(list.GetNextPromo(), nullptr);
  EXPECT_EQ(list.LastPromoIndex, 0);
}

TEST_F(PromoInfo, OneItemIsHandedOutEveryTime) {
  TPromoInfo list(Banners(1));
  list.AddItems(1);
  EXPECT_EQ(NextIndexes(list, 3), (std::vector<int>{1, 1, 1}));
}

TEST_F(PromoInfo, TenItemsCycleWithTheirOwnPictures) {
  TPromoInfo list(Banners(10));
  list.AddItems(10);
  ASSERT_EQ(list.PromotionCount(), 10);
  EXPECT_EQ(NextIndexes(list, 11), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
  // The eleventh call wrapped round to item 1, so this twelfth one gives item 2, whose picture is
  // 100 + 2 wide.
  TPromoInfoItem* second = list.GetNextPromo();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Index, 2);
  const TPictureRef shown = second->AssignPromo();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 102);
  EXPECT_EQ(shown, second->ImageGraphic) << "decoded once, handed out as it is";
}

TEST_F(PromoInfo, CallerSetIndexContinuesAfterThatPosition) {
  TPromoInfo list(Banners(10));
  list.AddItems(10);
  // LastPromoIndex is a zero-based position while Index counts from one. Set to 4, the list moves
  // on to position 5, which holds Index 6. The last position, 9, wraps to the first item, and so
  // does 25, which lies past the end.
  const struct {
    int setTo;
    int expectedIndex;
  } cases[] = {{0, 2}, {9, 1}, {4, 6}, {-1, 1}, {25, 1}};
  for (const auto& c : cases) {
    list.LastPromoIndex = c.setTo;
    TPromoInfoItem* item = list.GetNextPromo();
    ASSERT_NE(item, nullptr) << "set to " << c.setTo;
    EXPECT_EQ(item->Index, c.expectedIndex) << "set to " << c.setTo;
  }
}

TEST_F(PromoInfo, FurtherAddItemsGoOnNumbering) {
  TPromoInfo list(Banners(3));
  list.AddItems(0);
  list.AddItems(-2);
  EXPECT_EQ(list.PromotionCount(), 0);
  list.AddItems(2);
  list.AddItems(1);
  EXPECT_EQ(NextIndexes(list, 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(PromoInfo, AMissingOrBrokenBannerStopsAddItemsAndKeepsTheItemsBefore) {
  TPromoInfo missing(Banners(2));
  // PROMO_3 is the first name the source refuses, so two of the five asked for are in the list
  // when the exception leaves.
  EXPECT_THROW(missing.AddItems(5), EResNotFound);
  EXPECT_EQ(missing.PromotionCount(), 2);

  // The source delivers these bytes without complaint; it is the decoder that refuses them. Item 2
  // is not kept and item 3 is not added either, hence the count of 1 below.
  TPromoInfo broken(Banners(3, {{2, "GIF89a"}}));
  // EXPECT_THROW would check the type only. The message matters too, since it has to name the
  // resource.
  try {
    broken.AddItems(3);
    ADD_FAILURE() << "a broken banner was taken";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Resource PROMO_2 is not a valid PNG picture");
  }
  ASSERT_EQ(broken.PromotionCount(), 1);
  EXPECT_EQ(broken.GetNextPromo()->Index, 1);
}

}  // namespace
