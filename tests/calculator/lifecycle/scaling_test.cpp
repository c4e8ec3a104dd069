// The keypad follows the window: cells of a quarter of the grid each way, lettering at half a
// cell's height.
#include "tests/calculator/lifecycle/lifecycle_fixture.h"

namespace {

struct Grid {
  const char* name;
  int clientWidth, clientHeight;  // the window's client area
  float gridWidth, gridHeight;    // the grid below the 57 of the band
  float cellWidth, cellHeight, lettering;
};

void PrintTo(const Grid& c, std::ostream* os) {
  *os << c.name;
}

class ScalingTest : public LifecycleTest, public ::testing::WithParamInterface<Grid> {};

TEST_P(ScalingTest, CellsAndLetteringFollowTheGrid) {
  const Grid& g = GetParam();
  RunProgram([&](TForm1& form) {
    form.SetClientWidth(g.clientWidth);
    form.SetClientHeight(g.clientHeight);
    // The grid spans the client width below a band 57 high, so its height is the client height
    // minus 57, down to 0. For example, 240 gives 183, 64 gives 7 and 40 gives 0.
    ASSERT_EQ(form.GridLayout1->BoundsRect(), QRectF(0, 57, g.gridWidth, g.gridHeight));
    // Each cell is a quarter of the grid each way: 320 / 4 = 80 wide and 183 / 4 = 45.75 high.
    EXPECT_EQ(form.GridLayout1->ItemWidth(), g.cellWidth);
    EXPECT_EQ(form.GridLayout1->ItemHeight(), g.cellHeight);
    TButton* const keys[] = {form.Button1,  form.Button2,  form.Button3,  form.Button4,
                             form.Button5,  form.Button6,  form.Button7,  form.Button8,
                             form.Button9,  form.Button10, form.Button11, form.Button12,
                             form.Button13, form.Button14, form.Button15, form.Button16};
    for (int i = 0; i < 16; ++i) {
      // Keys fill the grid row by row, four to a row; Button6 (i = 5) sits at column 1, row 1.
      EXPECT_EQ(keys[i]->BoundsRect(),
                QRectF(i % 4 * g.cellWidth, i / 4 * g.cellHeight, g.cellWidth, g.cellHeight))
          << "Button" << i + 1;
      // Lettering is half the cell height but at least 1: 45.75 gives 22.875, while 1.75 and 0
      // both give 1.
      EXPECT_EQ(keys[i]->Font().Size(), g.lettering) << "Button" << i + 1;
    }
    // The display and label sizes stay fixed whatever the grid does.
    EXPECT_EQ(form.Edit1->Font().Size(), 24);
    EXPECT_EQ(form.Label1->Font().Size(), 16);
  });
}

// TallAndNarrow: 757 - 57 = 700, so cells are 10 by 175 with lettering 87.5.
INSTANTIATE_TEST_SUITE_P(Sizes, ScalingTest,
                         ::testing::Values(Grid{"Designed", 320, 240, 320, 183, 80, 45.75f,
                                                22.875f},
                                           Grid{"Larger", 400, 357, 400, 300, 100, 75, 37.5f},
                                           Grid{"SevenHigh", 320, 64, 320, 7, 80, 1.75f, 1},
                                           Grid{"NoHeight", 320, 40, 320, 0, 80, 0, 1},
                                           Grid{"TallAndNarrow", 40, 757, 40, 700, 10, 175, 87.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, AGridWithNoWidthKeepsEveryKeyInTheFirstRowAtItsLeftEdge) {
  RunProgram([](TForm1& form) {
    // The window never lays out a client area without width, so the grid is narrowed by hand.
    form.GridLayout1->SetAlign(TAlignLayout::alNone);
    form.GridLayout1->SetBounds(0, 57, 0, 183);
    form.FormResize(&form);
    EXPECT_EQ(form.GridLayout1->ItemWidth(), 0);
    for (TControl* key : form.GridLayout1->Controls()) {
      // With zero width each key sits at x 0 with no width, all in the first row, at the height
      // 183 / 4 = 45.75.
      EXPECT_EQ(key->BoundsRect(), QRectF(0, 0, 0, 45.75f));
    }
    EXPECT_EQ(form.Button16->Font().Size(), 22.875f);
  });
}

}  // namespace
