/*
 * Checks the calculator form built by the CalculatorTest fixture against its design: the window as
 * shown, the alignment and bounds of the band and keypad, the sixteen keys' names, captions and
 * cells, the order in which components are created, the initial texts, and that each key's click
 * reaches a handler. Geometry is checked twice, once through the framework controls (Parent,
 * Align, BoundsRect) and once through the Qt widgets they show, so the two layers must agree.
 */
#include <QFontInfo>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>

#include "tests/support/calculator_fixture.h"

namespace {

using DescriptionTest = CalculatorTest;

// The built window as the user meets it: its title and client area, what lies under each
// point of it, the lettering as drawn, and a digit key entering the digit that it shows.
TEST_F(DescriptionTest, TheShownWindowIsTheDesignedOne) {
  EXPECT_EQ(Form1, form.get()) << "the handlers and the settings code act on this window";
  {
    TComponent owner(nullptr);
    // A second form made under an owner must be findable through that owner by the name Form1; the
    // block ends the owner before the window checks.
    TForm1* owned = ConstructForm<TForm1>(&owner);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Form1")), owned) << "found by its name";
  }

  QWidget& window = *form->Widget();
  EXPECT_TRUE(window.isWindow());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("\u96FB\u5353"));
  EXPECT_EQ(window.size(), QSize(320, 240)) << "the client area";

  // The band: the expression line over the display; below it the keypad, one key per cell of
  // 80 by 40 in reading order, and 23 units of keypad left under the fourth row.
  EXPECT_EQ(window.childAt(160, 12), form->Label1->Widget());
  // y = 40 falls in the display, which spans 25 to 57 of the band by the bounds checked in the
  // next test.
  EXPECT_EQ(window.childAt(160, 40), form->Edit1->Widget());
  // The sixteen captions in reading order; index 14 is the equals key, the one checked as default
  // below.
  const QString captions = QStringLiteral("789\u00F7456\u00D7123\uFF0D0.\uFF1D\uFF0B");
  // Cell i is column i % 4 and row i / 4 under the 57-unit band: i = 6 gives (160, 97).
  const auto cellOf = [](int i) { return QPoint(i % 4 * 80, 57 + i / 4 * 40); };
  // Hit-testing the cell's centre, 40 right and 20 down, finds the key only if it covers that
  // point.
  const auto keyIn = [&](int i) {
    return qobject_cast<QPushButton*>(window.childAt(cellOf(i) + QPoint(40, 20)));
  };
  for (int i = 0; i < 16; ++i) {
    const QPoint cell = cellOf(i);
    QPushButton* key = keyIn(i);
    // ASSERT ends the test here because the checks after it dereference key.
    ASSERT_NE(key, nullptr) << "cell " << i;
    EXPECT_EQ(key->text(), QString(captions[i])) << "cell " << i;
    // The key's top-left corner mapped into window coordinates, together with its size, must equal
    // the cell exactly.
    EXPECT_EQ(QRect(key->mapTo(&window, QPoint(0, 0)), key->size()), QRect(cell, QSize(80, 40)))
        << key->text();
    EXPECT_EQ(QFontInfo(key->font()).pixelSize(), 12) << key->text() << ": the default lettering";
  }
  // The four rows end at 57 + 160 = 217, so y = 227 lies in the 23-unit strip where the grid
  // itself is hit.
  EXPECT_EQ(window.childAt(160, 57 + 160 + 10), form->GridLayout1->Widget());

  EXPECT_EQ(QFontInfo(form->Label1->Widget()->font()).pixelSize(), 16);
  EXPECT_EQ(QFontInfo(form->Edit1->Widget()->font()).pixelSize(), 24);

  // Only the ten digit captions are clicked; the point and the operator captions fail isDigit and
  // are skipped.
  for (int i = 0; i < 16; ++i) {
    const QChar caption = captions[i];
    if (!caption.isDigit()) continue;
    QPushButton* key = keyIn(i);
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_TRUE(Display().endsWith(caption)) << "the key showing " << QString(caption);
  }
  // The digits in reading order 7, 8, 9, 4, 5, 6, 1, 2, 3, 0, appended one by one.
  EXPECT_EQ(Display(), QStringLiteral("7894561230"));
}

TEST_F(DescriptionTest, BandAndKeypadAreLaidOutAtTheDesignSize) {
  struct Case {
    TControl* control;
    TContainer* parent;
    TAlignLayout align;
    QRectF bounds;
  };
  // The heights chain: Panel1's 57 is Label1's 25 plus Edit1's 32, and the grid fills 240 − 57 =
  // 183.
  const Case cases[] = {
      {form->Panel1, form.get(), TAlignLayout::alTop, {0, 0, 320, 57}},
      {form->Label1, form->Panel1, TAlignLayout::alTop, {0, 0, 320, 25}},
      {form->Edit1, form->Panel1, TAlignLayout::alClient, {0, 25, 320, 32}},
      {form->GridLayout1, form.get(), TAlignLayout::alClient, {0, 57, 320, 183}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->Parent(), c.parent) << c.control->Name();
    EXPECT_EQ(c.control->Align(), c.align) << c.control->Name();
    EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.control->Name();
  }
  EXPECT_EQ(form->GridLayout1->ItemWidth(), 80);
  EXPECT_EQ(form->GridLayout1->ItemHeight(), 40);
  EXPECT_EQ(form->Label1->Font().Size(), 16);
  EXPECT_EQ(form->Edit1->Font().Size(), 24);
  EXPECT_TRUE(form->Label1->AutoSize());
  EXPECT_FALSE(form->Label1->WordWrap());
  EXPECT_EQ(form->Label1->StyledSettings(),
            (std::vector<std::string_view>{"ssFamily", "ssFontColor"}));
}

TEST_F(DescriptionTest, TheSixteenKeys) {
  struct Key {
    // A pointer to member, so each row names a TForm1 field and the loop reads it from the
    // fixture's form.
    TButton* TForm1::*field;
    const char* name;
    char16_t caption;
  };
  const Key keys[] = {
      {&TForm1::Button1, "Button1", u'7'},        {&TForm1::Button2, "Button2", u'8'},
      {&TForm1::Button3, "Button3", u'9'},        {&TForm1::Button4, "Button4", u'\u00F7'},
      {&TForm1::Button5, "Button5", u'4'},        {&TForm1::Button6, "Button6", u'5'},
      {&TForm1::Button7, "Button7", u'6'},        {&TForm1::Button8, "Button8", u'\u00D7'},
      {&TForm1::Button9, "Button9", u'1'},        {&TForm1::Button10, "Button10", u'2'},
      {&TForm1::Button11, "Button11", u'3'},      {&TForm1::Button12, "Button12", u'\uFF0D'},
      {&TForm1::Button13, "Button13", u'0'},      {&TForm1::Button14, "Button14", u'.'},
      {&TForm1::Button15, "Button15", u'\uFF1D'}, {&TForm1::Button16, "Button16", u'\uFF0B'},
  };
  for (int i = 0; i < 16; ++i) {
    TButton* b = form.get()->*keys[i].field;
    ASSERT_NE(b, nullptr) << keys[i].name;
    EXPECT_EQ(b, form->FindComponent(QString::fromLatin1(keys[i].name)));
    EXPECT_EQ(b->Parent(), form->GridLayout1);
    EXPECT_EQ(b->Align(), TAlignLayout::alNone);
    EXPECT_EQ(b->Text(), QString(QChar(keys[i].caption))) << keys[i].name;
    // Bounds are relative to GridLayout1: index 14, Button15, sits at (160, 120).
    EXPECT_EQ(b->BoundsRect(), QRectF(i % 4 * 80, i / 4 * 40, 80, 40)) << keys[i].name;
    // Only Button15, the equals key, is the default button.
    EXPECT_EQ(b->Default(), i == 14) << keys[i].name;
    EXPECT_EQ(b->StyledSettings(), (std::vector<std::string_view>{"ssFamily", "ssFontColor"}));
    EXPECT_EQ(b->Font().Size(), TFont::DefaultSize) << "the description sets no key lettering";
    EXPECT_TRUE(b->OnClick) << keys[i].name;
  }
  // The grid holds the sixteen keys and no other control.
  EXPECT_EQ(form->GridLayout1->Controls().size(), 16u);
}

TEST_F(DescriptionTest, ControlsAreCreatedInTheDescribedOrder) {
  QStringList names;
  for (const TComponent* c : form->Components()) names << c->Name();
  // Edit1 is expected before Label1, then the grid and the keys by number.
  QStringList expected{"Panel1", "Edit1", "Label1", "GridLayout1"};
  for (int i = 1; i <= 16; ++i) expected << QStringLiteral("Button%1").arg(i);
  EXPECT_EQ(names, expected);
}

TEST_F(DescriptionTest, TheDescribedTextsAreThere) {
  // A fresh form without an owner, so its texts are the described ones whatever the fixture did to
  // its own form.
  std::unique_ptr<TForm1> fresh(ConstructForm<TForm1>(nullptr));
  EXPECT_EQ(fresh->Label1->Text(), QStringLiteral("Label1"));
  EXPECT_EQ(fresh->Edit1->Text(), QStringLiteral("Edit1"));
  // Label1 keeps height 25 although AutoSize is on, as checked in the layout test.
  EXPECT_EQ(fresh->Label1->Height(), 25);
}

// Each key, clicked between a 6 and a 3 followed by ＝, shows which handler it reached.
TEST_F(DescriptionTest, EveryKeyReachesItsHandler) {
  struct Case {
    TButton* TForm1::*key;
    const char* display;
    const char* expression;
  };
  // A digit key gives 6, digit, 3; an operator applies to 6 and 3, so ÷ gives 2; the point gives
  // 6.3; a second ＝ leaves 3 with no expression.
  const Case cases[] = {
      {&TForm1::Button1, "673", ""},  {&TForm1::Button2, "683", ""},
      {&TForm1::Button3, "693", ""},  {&TForm1::Button4, "2", "6 ÷ 3 = 2"},
      {&TForm1::Button5, "643", ""},  {&TForm1::Button6, "653", ""},
      {&TForm1::Button7, "663", ""},  {&TForm1::Button8, "18", "6 × 3 = 18"},
      {&TForm1::Button9, "613", ""},  {&TForm1::Button10, "623", ""},
      {&TForm1::Button11, "633", ""}, {&TForm1::Button12, "3", "6 - 3 = 3"},
      {&TForm1::Button13, "603", ""}, {&TForm1::Button14, "6.3", ""},
      {&TForm1::Button15, "3", ""},   {&TForm1::Button16, "9", "6 + 3 = 9"},
  };
  for (const Case& c : cases) {
    // Each case starts with Reopen; the expected values assume no earlier entry.
    Reopen();
    // Button7 is the 6 key, Button11 the 3 key and Button15 ＝.
    Click(form->Button7);
    Click(form.get()->*c.key);
    Click(form->Button11);
    Click(form->Button15);
    EXPECT_EQ(Display(), QString::fromUtf8(c.display));
    EXPECT_EQ(Expression(), QString::fromUtf8(c.expression));
  }
}

}  // namespace
