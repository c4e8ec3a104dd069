/*
 * Lays children out in two passes: alTop items stack down from y 0 at full parent width, in list
 * order; then every alClient item gets the space below them.
 */
#include "framework/align_layout.h"

#include <algorithm>

std::vector<QRectF> AlignBounds(const std::vector<TAlignItem>& items, QSizeF parent) {
  std::vector<QRectF> result;
  result.reserve(items.size());
  qreal top = 0;
  for (const TAlignItem& item : items) {
    QRectF r = item.Bounds;
    if (item.Align == TAlignLayout::alTop) {
      r = QRectF(0, top, parent.width(), item.Bounds.height());
      top += item.Bounds.height();
    }
    result.push_back(r);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Align == TAlignLayout::alClient) {
      // For example, a parent 200 high with tops of 30 and 40 puts the client at y 70, height 130.
      result[i] = QRectF(0, top, parent.width(), std::max<qreal>(0, parent.height() - top));
    }
  }
  return result;
}
