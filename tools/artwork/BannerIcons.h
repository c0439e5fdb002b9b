// One white pictogram per banner, drawn into a square box on the banner's
// right-hand side. GUI thread.
#pragma once

#include <QPainter>
#include <QRectF>

namespace art {

enum class BannerIcon { Boxes, Barcode, BarChart, Stores, Reorder, LoyaltyCard, PriceTag, Coins, Backup, Support };

// Draws the pictogram in white; accent fills the few spots that carry colour.
void PaintBannerIcon(QPainter& p, BannerIcon icon, const QRectF& box, const QColor& accent);

}  // namespace art
