/*
 * Renders the promotional banners from a table of texts, colours and icons. RenderBanner picks a
 * design by number, clips the canvas to a rounded frame and paints in layers: background, headline
 * and message, wordmark, pictogram. Positions are fixed pixel coordinates shared between these
 * steps, so moving one part usually means adjusting another. Text needs the fonts to be loaded
 * beforehand.
 */
#include "Banners.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "ArtPainter.h"
#include "BannerIcons.h"
#include "Logo.h"

namespace art {

namespace {

struct BannerDesign {
  const char* Headline;
  const char* Message;
  QColor From, To;  // the background gradient, left to right
  BannerIcon Icon;
};

// The position decides the number: the first entry is banner 1. Reordering the entries renumbers
// the banners.
const BannerDesign kDesigns[kBannerCount] = {
    {"Inventory at a glance", "Stock levels for every shelf and every store, updated as you sell.", QColor(0x0f7b6c),
     QColor(0x1fb393), BannerIcon::Boxes},
    {"Fast checkout", "Scan, tap, done. Shorter queues and happier customers.", QColor(0x2f3c9e), QColor(0x5c7cfa),
     BannerIcon::Barcode},
    {"Reports that make sense", "Sales, margins and trends in plain numbers, ready each morning.", QColor(0xc0392b),
     QColor(0xf39c12), BannerIcon::BarChart},
    {"Every store, one view", "Run all of your locations from a single desk.", QColor(0x243447), QColor(0x4b6a8c),
     BannerIcon::Stores},
    {"Reorder before you run out", "Low-stock alerts turn into supplier orders in two clicks.", QColor(0x6a2c91),
     QColor(0xa55eea), BannerIcon::Reorder},
    {"Know your regulars", "Loyalty points and purchase history right at the till.", QColor(0xb83b5e), QColor(0xf08a5d),
     BannerIcon::LoyaltyCard},
    {"Prices in seconds", "Change a price once; shelf labels and tills follow.", QColor(0x2d6a4f), QColor(0x74c69d),
     BannerIcon::PriceTag},
    {"Close the day calmly", "Cash-up, takings and float counted for you.", QColor(0x8a5a19), QColor(0xd9a441),
     BannerIcon::Coins},
    {"Your data, backed up", "Nightly backups keep a bad day a small one.", QColor(0x1b4f72), QColor(0x3fa7d6),
     BannerIcon::Backup},
    {"Help when you need it", "Corvane's support team is a call or a click away.", QColor(0x37474f), QColor(0x26a69a),
     BannerIcon::Support},
};

void PaintBackground(QPainter& p, const BannerDesign& d, const QRectF& area) {
  // The axis runs from corner to corner, so the colour changes downwards as well as across.
  QLinearGradient fill(area.topLeft(), area.bottomRight());
  fill.setColorAt(0, d.From);
  fill.setColorAt(1, d.To);
  p.fillRect(area, fill);

  // Soft light discs behind the pictogram give the banner some depth.
  p.setPen(Qt::NoPen);
  // Centred on the pictogram, whose box at (350, 28) is 120 wide and high: 350 + 60 and 28 + 60.
  // Move the two together.
  QRadialGradient glow(QPointF(410, 88), 150);
  glow.setColorAt(0, QColor(255, 255, 255, 70));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(glow);
  p.drawEllipse(QPointF(410, 88), 150, 150);
  p.setBrush(QColor(255, 255, 255, 22));
  p.drawEllipse(QPointF(330, 190), 90, 90);
  // Reaches above the top edge; the caller's clip path cuts it off.
  p.drawEllipse(QPointF(480, -10), 60, 60);
}

void PaintWordmark(QPainter& p, const QColor& ink) {
  const QRectF mark(24, 128, 28, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  // A light plate 3 pixels larger than the mark on each side, so the logo stands out on any
  // gradient.
  p.drawRoundedRect(mark.adjusted(-3, -3, 3, 3), 7, 7);
  PaintLogoMark(p, mark);
  p.setPen(ink);
  p.setFont(SansFont(15, true));
  p.drawText(QRectF(62, 126, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tillwright"));
  p.setFont(SansFont(11, false));
  p.drawText(QRectF(62, 143, 200, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("by Corvane"));
}

}  // namespace

QImage RenderBanner(int number) {
  // Numbers start at 1, and one past kBannerCount wraps round to the first design.
  const BannerDesign& d = kDesigns[(number - 1) % kBannerCount];
  QImage image = TransparentCanvas(kBannerWidth, kBannerHeight);
  QPainter p(&image);
  PrepareSmooth(p);

  QPainterPath frame;
  frame.addRoundedRect(QRectF(0, 0, kBannerWidth, kBannerHeight), 12, 12);
  // Set before anything is painted, so the corners outside the frame stay transparent.
  p.setClipPath(frame);
  PaintBackground(p, d, QRectF(0, 0, kBannerWidth, kBannerHeight));

  // Long headlines shrink rather than run into the pictogram.
  const QString headline = QString::fromLatin1(d.Headline);
  QFont headFont = SansFont(28, true);
  // Goes down from 28 one pixel at a time until the text fits 318, which from x = 24 ends at 342,
  // short of the pictogram at 350. It stops at 18 even if the text is still too wide.
  while (headFont.pixelSize() > 18 && QFontMetrics(headFont).horizontalAdvance(headline) > 318)
    headFont.setPixelSize(headFont.pixelSize() - 1);
  p.setPen(Qt::white);
  p.setFont(headFont);
  p.drawText(QRectF(24, 22, 330, 40), Qt::AlignLeft | Qt::AlignVCenter, headline);
  p.setPen(QColor(255, 255, 255, 225));
  p.setFont(SansFont(15, false));
  p.drawText(QRectF(24, 66, 310, 46), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(d.Message));

  PaintWordmark(p, QColor(255, 255, 255, 240));
  // The gradient's end colour serves as the accent, and the helpers lighten it to show against the
  // background.
  PaintBannerIcon(p, d.Icon, QRectF(350, 28, 120, 120), d.To);
  return image;
}

}  // namespace art
