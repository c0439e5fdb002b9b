#include "content/uPromoInfo.h"

#include <QFile>

#include "platform/Exception.h"

TPromoInfoItem::TPromoInfoItem(int APromoIndex) : TPromoInfoItem(APromoIndex, QStringLiteral(":/")) {}

TPromoInfoItem::TPromoInfoItem(int APromoIndex, const QString& AResourcePrefix) : Index(APromoIndex) {
  const QString name = QStringLiteral("PROMO_%1").arg(APromoIndex);
  QFile resource(AResourcePrefix + name);
  if (!resource.open(QIODevice::ReadOnly)) throw EResNotFound("Resource " + name.toStdString() + " not found");
  // The banners are PNG files by contract; a picture in another format is as
  // broken as a truncated one.
  if (!ImageGraphic.loadFromData(resource.readAll(), "PNG"))
    throw EInvalidGraphic("Resource " + name.toStdString() + " is not a valid PNG picture");
}

void TPromoInfo::AddItems(int ACount) {
  for (int i = 0; i < ACount; ++i)
    fList.push_back(std::make_unique<TPromoInfoItem>(PromotionCount() + 1, fResourcePrefix));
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
