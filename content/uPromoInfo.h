// The built-in banners "PROMO_1".."PROMO_n", decoded once, handed out in turn.
// Main thread only.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class TPromoInfoItem {
 public:
  // Loads the resource "PROMO_<APromoIndex>"; raises EResNotFound or
  // EInvalidGraphic when it is missing or does not decode.
  explicit TPromoInfoItem(int APromoIndex);
  // Same, from "<AResourcePrefix>PROMO_<APromoIndex>" (a resource root such as
  // ":/" or a folder path ending in '/').
  TPromoInfoItem(int APromoIndex, const QString& AResourcePrefix);
  // A copy of the picture for an image control; the item keeps its own.
  QImage AssignPromo() const { return ImageGraphic; }

  int Index;
  QImage ImageGraphic;
};

class TPromoInfo {
 public:
  TPromoInfo() = default;
  // Banners come from "<AResourcePrefix>PROMO_<n>" instead of the built-in ":/".
  explicit TPromoInfo(QString AResourcePrefix) : fResourcePrefix(std::move(AResourcePrefix)) {}
  // Appends ACount banners numbered on from the current count; a failing
  // picture stops with its error and keeps the banners before it.
  void AddItems(int ACount);
  // The next banner in turn, wrapping; null when the list is empty.
  TPromoInfoItem* GetNextPromo();
  int PromotionCount() const { return static_cast<int>(fList.size()); }

  int LastPromoIndex = -1;

 private:
  TPromoInfoItem* GetPromoItem(int AIndex) const;
  std::vector<std::unique_ptr<TPromoInfoItem>> fList;
  QString fResourcePrefix = QStringLiteral(":/");
};
