// The built-in banners "PROMO_1".."PROMO_n", decoded once, handed out in turn.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/Resources.h"

// The bytes of a banner by its name ("PROMO_3"); raises EResNotFound when there
// is none. The program's own resources unless a caller gives another source.
using TPromoSource = std::function<std::string(const std::string& AName)>;

class TPromoInfoItem {
 public:
  // Loads the resource "PROMO_<APromoIndex>" and decodes it with the installed
  // picture decoder; raises EResNotFound or EInvalidGraphic when it is missing
  // or is no PNG picture.
  explicit TPromoInfoItem(int APromoIndex) : TPromoInfoItem(APromoIndex, &LoadResourceBytes) {}
  // Same, from ASource.
  TPromoInfoItem(int APromoIndex, const TPromoSource& ASource);
  // The picture for an image control; the item keeps it too.
  TPictureRef AssignPromo() const { return ImageGraphic; }

  int Index;
  TPictureRef ImageGraphic;
};

class TPromoInfo {
 public:
  TPromoInfo() : fSource(&LoadResourceBytes) {}
  // Banners come from ASource instead of the program's resources.
  explicit TPromoInfo(TPromoSource ASource) : fSource(std::move(ASource)) {}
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
  TPromoSource fSource;
};
