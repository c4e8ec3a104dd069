/*
 * Tests for the align and grid layouts, first through AlignBounds as a pure function of items and
 * a parent size, then through real forms whose children are placed again whenever a property or
 * the form's client size changes. BandForm builds a fixed-height top band holding a label over an
 * edit, with a grid filling the rest. GridForm builds a grid with explicit bounds and a row of
 * cells parented to it in order. The checks cover stacking order, clamping to zero height, label
 * auto-sizing, row wrapping and the rounding of widget edges.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <vector>

#include "framework/align_layout.h"
#include "framework/edit.h"
#include "framework/form.h"
#include "framework/grid_layout.h"
#include "framework/label.h"
#include "framework/panel.h"
#include "tests/support/printers.h"

namespace {

TEST(AlignBoundsTest, TopsStackInOrderAndClientTakesTheRest) {
  using enum TAlignLayout;
  struct Case {
    const char* name;
    std::vector<TAlignItem> items;
    QSizeF parent;
    std::vector<QRectF> expected;
  };
  // In the third case a 57 high top item sits in a 30 high parent, so the client starts at 57 with
  // its height clamped to max(0, 30 - 57) = 0, never negative.
  const Case cases[] = {
      {"client before top still goes below it",
       {{alClient, {5, 5, 1, 1}}, {alTop, {9, 9, 10, 25}}},
       {320, 57},
       {{0, 25, 320, 32}, {0, 0, 320, 25}}},
      {"tops stack in creation order",
       {{alTop, {0, 0, 1, 10}}, {alNone, {7, 8, 9, 10}}, {alTop, {0, 0, 1, 20}}},
       {100, 100},
       {{0, 0, 100, 10}, {7, 8, 9, 10}, {0, 10, 100, 20}}},
      {"client never below nothing",
       {{alTop, {0, 0, 1, 57}}, {alClient, {0, 0, 1, 1}}},
       {320, 30},
       {{0, 0, 320, 57}, {0, 57, 320, 0}}},
      {"fractional heights",
       {{alTop, {0, 0, 1, 18.5}}, {alClient, {0, 0, 1, 1}}},
       {320, 57},
       {{0, 0, 320, 18.5}, {0, 18.5, 320, 38.5}}},
  };
  // The result holds one rectangle per input item in input order, so whole vectors are compared.
  for (const Case& c : cases) {
    EXPECT_EQ(AlignBounds(c.items, c.parent), c.expected) << c.name;
  }
}

// A form laid out like the calculator: a 57 high band holding a label over an edit, and a grid
// below the band.
struct BandForm {
  // The edit is parented before the label, yet the label (top) still ends above the edit (client),
  // as in the first AlignBounds case.
  BandForm() {
    form->SetClientWidth(320);
    form->SetClientHeight(240);
    panel->SetParent(form.get());
    panel->SetHeight(57);
    panel->SetAlign(TAlignLayout::alTop);
    edit->SetParent(panel);
    edit->SetAlign(TAlignLayout::alClient);
    label->SetParent(panel);
    label->SetHeight(25);
    label->SetAlign(TAlignLayout::alTop);
    label->Font().SetSize(16);
    grid->SetParent(form.get());
    grid->SetAlign(TAlignLayout::alClient);
  }
  // The children are passed the form as owner and are never deleted here, so the raw pointers are
  // used only while the form lives.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel = new TPanel(form.get());
  TEdit* edit = new TEdit(form.get());
  TLabel* label = new TLabel(form.get());
  TGridLayout* grid = new TGridLayout(form.get());
};

// The grid height is the client height minus the band: 240 - 57 = 183, then 300 - 57 = 243. At a
// client height of 30 it clamps to 0.
TEST(AlignTest, ChildrenFollowTheirParentsSize) {
  BandForm f;
  EXPECT_EQ(f.panel->BoundsRect(), QRectF(0, 0, 320, 57));
  EXPECT_EQ(f.label->BoundsRect(), QRectF(0, 0, 320, 25));
  EXPECT_EQ(f.edit->BoundsRect(), QRectF(0, 25, 320, 32));
  EXPECT_EQ(f.grid->BoundsRect(), QRectF(0, 57, 320, 183));

  f.form->SetClientWidth(400);
  f.form->SetClientHeight(300);
  EXPECT_EQ(f.panel->BoundsRect(), QRectF(0, 0, 400, 57));
  EXPECT_EQ(f.edit->BoundsRect(), QRectF(0, 25, 400, 32));
  EXPECT_EQ(f.grid->BoundsRect(), QRectF(0, 57, 400, 243));
  // With whole-number bounds the Qt widget geometry equals the float bounds exactly.
  EXPECT_EQ(f.grid->Widget()->geometry(), QRect(0, 57, 400, 243));

  f.form->SetClientHeight(30);
  EXPECT_EQ(f.grid->BoundsRect(), QRectF(0, 57, 400, 0));
}

// A client width of 0 leaves the grid's previous bounds (320 wide) as they were, and the next
// nonzero width lays it out again.
TEST(AlignTest, AFormWithoutClientAreaLeavesTheLayoutOut) {
  BandForm f;
  f.form->SetClientWidth(0);
  EXPECT_EQ(f.grid->BoundsRect(), QRectF(0, 57, 320, 183));
  f.form->SetClientWidth(200);
  EXPECT_EQ(f.grid->BoundsRect(), QRectF(0, 57, 200, 183));
}

// Auto-size uses one line of QFontMetricsF height for the label's current font, and the edit below
// shrinks to 57 minus that. A font change sizes again, an empty text keeps the last height, and
// the band itself stays 57.
TEST(LabelTest, AutoSizeTakesOneLineOfItsLetteringAndRealignsTheBand) {
  BandForm f;
  f.label->SetAutoSize(true);
  EXPECT_EQ(f.label->Height(), 25) << "no text yet";

  f.label->SetText(QStringLiteral("12 + 3 = 15"));
  // The line height is narrowed to float to compare with the control's sizes.
  const auto line = static_cast<float>(QFontMetricsF(f.label->Widget()->font()).height());
  EXPECT_EQ(f.label->Height(), line);
  EXPECT_EQ(f.edit->BoundsRect(), QRectF(0, line, 320, 57 - line));

  f.label->Font().SetSize(24);
  const auto bigger = static_cast<float>(QFontMetricsF(f.label->Widget()->font()).height());
  EXPECT_GT(bigger, line);
  EXPECT_EQ(f.label->Height(), bigger);

  f.label->SetText(QString());
  EXPECT_EQ(f.label->Height(), bigger) << "an empty text keeps the height";
  EXPECT_EQ(f.panel->Height(), 57);
}

// Without the flag the text does not resize the label, and while loading it does not resize even
// with the flag set.
TEST(LabelTest, NoAutoSizeWithoutTheFlagOrWhileLoading) {
  BandForm f;
  f.label->SetText(QStringLiteral("x"));
  EXPECT_EQ(f.label->Height(), 25);
  f.label->SetText(QString());
  f.label->SetLoading(true);
  f.label->SetAutoSize(true);
  f.label->SetText(QStringLiteral("x"));
  EXPECT_EQ(f.label->Height(), 25);
}

// Markup and the ampersand must come through literally, and 300 digits would wrap if word wrap
// were on.
TEST(LabelTest, TextIsOnePlainLine) {
  BandForm f;
  const QString text = QStringLiteral("<b>1</b> & 2") + QString(300, u'9');
  f.label->SetText(text);
  const auto* q = static_cast<const QLabel*>(f.label->Widget());
  EXPECT_EQ(q->text(), text);
  EXPECT_EQ(q->textFormat(), Qt::PlainText);
  EXPECT_FALSE(q->wordWrap());
}

// The 1000 by 1000 client keeps the form from clipping the grid, whose bounds are set directly
// rather than aligned. Cells are parented in creation order, which is their order in the grid.
struct GridForm {
  explicit GridForm(float width, float height, int keys = 16) {
    form->SetClientWidth(1000);
    form->SetClientHeight(1000);
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, width, height);
    for (int i = 0; i < keys; ++i) {
      auto* c = new TPanel(form.get());
      c->SetParent(grid);
      cells.push_back(c);
    }
  }
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TGridLayout* grid = new TGridLayout(form.get());
  std::vector<TControl*> cells;
};

// A cell wraps when its right edge would pass the grid width. At 319 wide with 80 wide cells,
// three fit (240) and a fourth would end at 320, so perRow is 3. At 100 wide with 30 wide cells,
// the fourth would end at 120. Cell i is expected at column i % perRow and row i / perRow.
TEST(GridLayoutTest, PlacesCellsLeftToRightStartingNewRowsPastTheRightEdge) {
  struct Case {
    float width, height, itemWidth, itemHeight;
    int perRow;  // cells in each full row
  };
  const Case cases[] = {
      {320, 183, 80, 45.75f, 4},  // a cell that ends exactly at the edge stays in its row
      {319, 183, 80, 40, 3},     {400, 300, 100, 75, 4}, {100, 10, 30, 5, 3}, {80, 40, 80, 40, 1},
  };
  for (const Case& c : cases) {
    GridForm g(c.width, c.height);
    g.grid->SetItemWidth(c.itemWidth);
    g.grid->SetItemHeight(c.itemHeight);
    for (int i = 0; i < 16; ++i) {
      const QRectF expected((i % c.perRow) * c.itemWidth, (i / c.perRow) * c.itemHeight,
                            c.itemWidth, c.itemHeight);
      EXPECT_EQ(g.cells[i]->BoundsRect(), expected) << c.width << " wide, cell " << i;
    }
  }
}

// With a zero item width every cell ends at 0, which is not past the zero right edge, so all 16
// stay at the origin.
TEST(GridLayoutTest, AZeroWidthGridKeepsEveryCellInTheFirstRow) {
  GridForm g(0, 0);
  g.grid->SetItemWidth(0);
  g.grid->SetItemHeight(0);
  for (TControl* c : g.cells) EXPECT_EQ(c->BoundsRect(), QRectF(0, 0, 0, 0));
}

// Setting the same item size again must not lay out, so cell 5's hand-set bounds survive. A
// changed height does lay out: with 4 per row, cell 5 sits in column 1, row 1, at (80, 41).
TEST(GridLayoutTest, OnlyAChangedCellSizeLaysOutAgain) {
  GridForm g(320, 160);
  g.grid->SetItemWidth(80);
  g.grid->SetItemHeight(40);
  g.cells[5]->SetBounds(1, 2, 3, 4);
  g.grid->SetItemWidth(80);
  g.grid->SetItemHeight(40);
  EXPECT_EQ(g.cells[5]->BoundsRect(), QRectF(1, 2, 3, 4));
  g.grid->SetItemHeight(41);
  EXPECT_EQ(g.cells[5]->BoundsRect(), QRectF(80, 41, 80, 41));
}

// At 300 wide only three 80 wide cells fit, so cell 3 moves to the start of the second row.
TEST(GridLayoutTest, ResizingTheGridLaysOutAgain) {
  GridForm g(320, 160);
  g.grid->SetItemWidth(80);
  g.grid->SetItemHeight(40);
  g.grid->SetWidth(300);
  EXPECT_EQ(g.cells[3]->BoundsRect(), QRectF(0, 40, 80, 40));
}

// Each edge is rounded on its own, so heights come out 46, 45, 46 and rows meet with no gap or
// overlap.
TEST(GridLayoutTest, WidgetsGetRoundedEdgesSoCellsTile) {
  GridForm g(320, 183);
  g.grid->SetItemWidth(80);
  g.grid->SetItemHeight(45.75f);
  EXPECT_EQ(g.cells[4]->Widget()->geometry(), QRect(0, 46, 80, 46));    // 45.75 .. 91.5
  EXPECT_EQ(g.cells[8]->Widget()->geometry(), QRect(0, 92, 80, 45));    // 91.5 .. 137.25
  EXPECT_EQ(g.cells[12]->Widget()->geometry(), QRect(0, 137, 80, 46));  // 137.25 .. 183
}

}  // namespace
