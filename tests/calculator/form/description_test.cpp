#include <QLabel>
#include <QPushButton>

#include "tests/support/calculator_fixture.h"

namespace {

using DescriptionTest = CalculatorTest;

TEST_F(DescriptionTest, TheWindowIsTheDesignedOne) {
  EXPECT_EQ(Form1, form.get());
  EXPECT_EQ(form->Name(), QStringLiteral("Form1"));
  EXPECT_EQ(form->Caption(), QStringLiteral("\u96FB\u5353"));
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->ClientHeight(), 240);
  EXPECT_EQ(form->FormFactor().Width, 1366);
  EXPECT_EQ(form->FormFactor().Height, 768);
  EXPECT_EQ(form->FormFactor().Devices, std::vector<std::string>{"dkDesktop"});
}

TEST_F(DescriptionTest, BandAndKeypadAreLaidOutAtTheDesignSize) {
  struct Case {
    TControl* control;
    TContainer* parent;
    TAlignLayout align;
    QRectF bounds;
  };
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
    EXPECT_EQ(b->BoundsRect(), QRectF(i % 4 * 80, i / 4 * 40, 80, 40)) << keys[i].name;
    EXPECT_EQ(b->Default(), i == 14) << keys[i].name;
    EXPECT_EQ(b->StyledSettings(), (std::vector<std::string_view>{"ssFamily", "ssFontColor"}));
    EXPECT_EQ(b->Font().Size(), TFont::DefaultSize) << "the description sets no key lettering";
    EXPECT_TRUE(b->OnClick) << keys[i].name;
  }
  EXPECT_EQ(form->GridLayout1->Controls().size(), 16u);
}

TEST_F(DescriptionTest, ControlsAreCreatedInTheDescribedOrder) {
  QStringList names;
  for (const TComponent* c : form->Components()) names << c->Name();
  QStringList expected{"Panel1", "Edit1", "Label1", "GridLayout1"};
  for (int i = 1; i <= 16; ++i) expected << QStringLiteral("Button%1").arg(i);
  EXPECT_EQ(names, expected);
}

TEST_F(DescriptionTest, TheDescribedTextsAreThere) {
  std::unique_ptr<TForm1> fresh(ConstructForm<TForm1>(nullptr));
  EXPECT_EQ(fresh->Label1->Text(), QStringLiteral("Label1"));
  EXPECT_EQ(fresh->Edit1->Text(), QStringLiteral("Edit1"));
  EXPECT_EQ(fresh->Label1->Height(), 25);
}

// Each key, clicked between a 6 and a 3 followed by ＝, shows which handler it reached.
TEST_F(DescriptionTest, EveryKeyReachesItsHandler) {
  struct Case {
    TButton* TForm1::*key;
    const char* display;
    const char* expression;
  };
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
    Reopen();
    Click(form->Button7);
    Click(form.get()->*c.key);
    Click(form->Button11);
    Click(form->Button15);
    EXPECT_EQ(Display(), QString::fromUtf8(c.display));
    EXPECT_EQ(Expression(), QString::fromUtf8(c.expression));
  }
}

}  // namespace
