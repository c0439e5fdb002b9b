#include "content/uPromoInfo.h"

#include "platform/Exception.h"

TPromoInfoItem::TPromoInfoItem(int APromoIndex, const TPromoSource& ASource) : Index(APromoIndex) {
  const std::string name = "PROMO_" + std::to_string(APromoIndex);
  const std::string bytes = ASource(name);
  // The banners are PNG files by contract; a picture in another format is as
  // broken as a truncated one, which is what the PNG decoder says of both.
  try {
    ImageGraphic = PictureDecoder().DecodePng(bytes);
  } catch (const EInvalidGraphic&) {
    throw EInvalidGraphic("Resource " + name + " is not a valid PNG picture");
  }
}

void TPromoInfo::AddItems(int ACount) {
  for (int i = 0; i < ACount; ++i) fList.push_back(std::make_unique<TPromoInfoItem>(PromotionCount() + 1, fSource));
}

TPromoInfoItem* TPromoInfo::GetNextPromo() {
  ++LastPromoIndex;
  if (LastPromoIndex > PromotionCount() - 1) LastPromoIndex = 0;
  return GetPromoItem(LastPromoIndex);
}

TPromoInfoItem* TPromoInfo::GetPromoItem(int AIndex) const {
  if (AIndex < 0 || AIndex >= PromotionCount()) return nullptr;
  return fList[static_cast<std::size_t>(AIndex)].get();
}
