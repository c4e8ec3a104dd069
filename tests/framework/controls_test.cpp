/*
 * Tests the framework's controls against the Qt widgets they wrap. It covers TFont's clamping and
 * change notice, the size each widget draws at, TEdit's text and caret, TButton's click and
 * exception reporting, focus policies and TForm's geometry. Each test builds a TForm that owns the
 * controls it creates, so the form frees them when it leaves scope. SetParent places a control in
 * the form's widget tree. Tests that click or type show the window and wait for it to be exposed
 * or active before sending input.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "framework/button.h"
#include "framework/edit.h"
#include "framework/font.h"
#include "framework/font_control.h"
#include "framework/form.h"
#include "framework/grid_layout.h"
#include "framework/label.h"
#include "framework/panel.h"
#include "framework/show_message.h"
#include "runtime/exceptions.h"
#include "tests/support/captured_messages.h"
#include "tests/support/printers.h"

namespace {

// A size below 1, including zero and negatives, becomes 1. OnChanged fires only when the stored
// size differs, and setting 12 on a new font fires nothing, so a new font starts at 12.
TEST(FontTest, SizeIsAtLeastOneAndOnlyAChangeRestyles) {
  struct Case {
    float set, expected;
    bool changed;
  };
  // Example: 0.875 clamps to 1, which differs from the starting 12, so one change is counted. A
  // fraction such as 22.875 is kept as it is.
  const Case cases[] = {
      {12, 12, false}, {22.875f, 22.875f, true}, {0.875f, 1, true}, {0, 1, true}, {-5, 1, true},
      {1, 1, true},    {1e6f, 1e6f, true},
  };
  for (const Case& c : cases) {
    TFont font;
    int changes = 0;
    font.OnChanged = [&] { ++changes; };
    font.SetSize(c.set);
    EXPECT_EQ(font.Size(), c.expected) << c.set;
    EXPECT_EQ(changes, c.changed ? 1 : 0) << c.set;
  }
}

// The size a widget draws its text at, in the framework's units.
double Units(const QWidget& w) {
  // Converts Qt points to pixels at the widget's vertical logical DPI, with 72 points to the inch.
  // At 96 DPI a 9-point font gives 9 * 96 / 72 = 12 units.
  return w.font().pointSizeF() * w.logicalDpiY() / 72.0;
}

TEST(FontTest, TheWidgetDrawsAtTheSizeInUnits) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  // The size is fractional, so the exact result shows that nothing is rounded to whole points or
  // pixels on the way to the widget.
  button->Font().SetSize(22.875f);
  EXPECT_DOUBLE_EQ(Units(*button->Widget()), 22.875);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->Font().SetSize(24);
  EXPECT_DOUBLE_EQ(Units(*edit->Widget()), 24.0);
}

TEST(FontTest, ANewControlDrawsAtTheDefaultSizeWhateverQtsOwnDefaultIs) {
  // With Qt's default far from the framework's, only the control's own styling draws at 12, and
  // a later SetSize(12) changes nothing that could make up for it.
  struct AppFont {
    // Saves the application font and restores it in the destructor, so the enlarged font cannot
    // leak into later tests even when an ASSERT returns early.
    const QFont saved = QApplication::font();
    ~AppFont() { QApplication::setFont(saved); }
  } appFont;
  QFont large = appFont.saved;
  large.setPointSizeF(30);
  QApplication::setFont(large);
  // Checks the premise: with a 30-point application font a bare widget must not already draw at 12
  // units. Otherwise the checks below would pass without the control styling itself.
  ASSERT_NE(Units(QWidget()), 12.0);

  TForm form(nullptr);
  const std::vector<TFontControl*> controls = {new TButton(&form), new TLabel(&form),
                                               new TEdit(&form)};
  for (TFontControl* c : controls) {
    c->SetParent(&form);
    // The Qt class name labels which control failed.
    const char* what = c->Widget()->metaObject()->className();
    EXPECT_EQ(c->Font().Size(), TFont::DefaultSize) << what;
    EXPECT_DOUBLE_EQ(Units(*c->Widget()), 12.0) << what;
    c->Font().SetSize(12);
    EXPECT_DOUBLE_EQ(Units(*c->Widget()), 12.0) << what;
  }
}

// The caret keeps its position when the new text is long enough and otherwise moves to the new
// end. From caret 5 to an empty text it lands at 0, and caret 1 of '123' stays at 1 in '1234'.
TEST(EditTest, AWriteReplacesTheTextAndKeepsTheCaretWithinIt) {
  struct Case {
    const char* before;
    int caret;
    const char* after;
    int expectedCaret;
  };
  const Case cases[] = {
      {"12345", 2, "9", 1},       // beyond the new end: to the end
      {"12345", 2, "abcdef", 2},  // stays
      {"12345", 5, "", 0},       {"", 0, "7", 0}, {"123", 1, "1234", 1},
  };
  for (const Case& c : cases) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    // The test relies on TEdit's widget being a QLineEdit, so the cast reaches its cursor API.
    auto* line = static_cast<QLineEdit*>(edit->Widget());
    edit->SetText(QString::fromUtf8(c.before));
    line->setCursorPosition(c.caret);
    edit->SetText(QString::fromUtf8(c.after));
    EXPECT_EQ(edit->Text(), QString::fromUtf8(c.after));
    EXPECT_EQ(line->cursorPosition(), c.expectedCaret) << c.before << " -> " << c.after;
  }
}

// Writing the same text must leave the QLineEdit alone. The selection set below, two characters
// from index 1, must survive it as '23'.
TEST(EditTest, WritingTheSameTextChangesNothing) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  auto* line = static_cast<QLineEdit*>(edit->Widget());
  edit->SetText(QStringLiteral("12345"));
  line->setSelection(1, 2);
  edit->SetText(QStringLiteral("12345"));
  EXPECT_EQ(line->selectedText(), QStringLiteral("23"));
}

TEST(EditTest, AnyTextComesBackExactly) {
  // Each text checks a way the widget might alter a value: its length limit, control characters
  // with an embedded NUL, an unpaired surrogate, a number-like string in exponent form, and
  // fullwidth characters.
  const QString texts[] = {
      QString(40000, u'7'),  // beyond Qt's own limit of 32767
      QStringLiteral("1\t2\n3\r4") + QChar(0) + QStringLiteral("5"),
      QString(QChar(0xD800)) + QStringLiteral("1"),  // a lone surrogate
      QStringLiteral("1E5120"),
      QStringLiteral("\uFF11\uFF0E\uFF15"),
  };
  for (const QString& t : texts) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetText(t);
    // On failure the length is printed rather than the text, which may hold unprintable
    // characters.
    EXPECT_EQ(edit->Text(), t) << t.size();
  }
}

TEST(ButtonTest, AClickReachesOnClickWithTheButtonAsSender) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  // A fullwidth caption checks that SetText passes non-ASCII text to the QPushButton unchanged.
  button->SetText(QStringLiteral("\uFF1D"));
  std::vector<TObject*> senders;
  button->OnClick = [&](TObject* sender) { senders.push_back(sender); };
  form.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  // Exactly one call, and the sender is the TButton itself, not its Qt widget.
  EXPECT_EQ(senders, std::vector<TObject*>{button});
  EXPECT_EQ(static_cast<QPushButton*>(button->Widget())->text(), QStringLiteral("\uFF1D"));
}

TEST(ButtonTest, AnExceptionFromOnClickIsReportedAndTheNextClickWorks) {
  // Collects the texts of messages reported while it lives.
  CapturedMessages messages;
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  int clicks = 0;
  button->OnClick = [&](TObject*) {
    // Only the first click throws. The second click still reaching the handler shows that the
    // exception was reported and the button kept working.
    if (++clicks == 1) throw EOverflow();
  };
  form.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  // The report is EOverflow's runtime message with a full stop added, following the rule traced in
  // dispatch_test.cpp.
  EXPECT_EQ(messages.texts, std::vector<QString>{QStringLiteral("浮動小数点数のオーバーフロー.")});
}

TEST(ButtonTest, QtsOwnDefaultButtonHandlingIsOff) {
  // Only a window's key path makes the default button take Return. A button of no window, so of
  // no key path, gets the key in its Qt button itself, with the focus, and clicks nothing.
  TButton button(nullptr);
  button.SetDefault(true);
  int clicks = 0;
  button.OnClick = [&](TObject*) { ++clicks; };
  QWidget& q = *button.Widget();
  q.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&q));
  q.setFocus();
  ASSERT_TRUE(q.hasFocus());
  // Neither Return nor keypad Enter clicks. Space below does click, so the zero count is not
  // because the button takes no keys.
  QTest::keyClick(&q, Qt::Key_Return);
  QTest::keyClick(&q, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(clicks, 0);
  QTest::keyClick(&q, Qt::Key_Space);
  EXPECT_EQ(clicks, 1) << "the Qt button takes keys at all";
}

TEST(FocusTest, NothingHasTheFocusWhenTheWindowOpensAndAClickGivesIt) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* edit = new TEdit(&form);
  edit->SetParent(panel);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  auto* grid = new TGridLayout(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 50, 200, 50);
  auto* button = new TButton(&form);
  button->SetParent(grid);
  // Qt::ClickFocus lets a click focus the control but keeps Qt's own Tab focusing from reaching
  // it.
  EXPECT_EQ(edit->Widget()->focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(button->Widget()->focusPolicy(), Qt::ClickFocus);
  for (const TControl* c : std::vector<TControl*>{panel, label, grid}) {
    EXPECT_EQ(c->Widget()->focusPolicy(), Qt::NoFocus);
  }
  form.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
  // No control is focused when the window opens, so Qt reports no focus widget until the click.
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), button->Widget());
}

TEST(FormTest, OuterFrameIsTheClientAreaWithoutAWindowManager) {
  TForm form(nullptr);
  form.SetLeft(10);
  form.SetTop(20);
  form.SetClientWidth(320);
  form.SetClientHeight(240);
  form.SetCaption(QStringLiteral("\u96FB\u5353"));
  EXPECT_EQ(form.Left(), 10);
  EXPECT_EQ(form.Top(), 20);
  EXPECT_EQ(form.Width(), 320);
  EXPECT_EQ(form.Height(), 240);
  // Setting the outer size sets the client size to the same numbers, since there is no frame to
  // subtract.
  form.SetWidth(400);
  form.SetHeight(300);
  EXPECT_EQ(form.ClientWidth(), 400);
  EXPECT_EQ(form.ClientHeight(), 300);
  EXPECT_EQ(form.Widget()->windowTitle(), QStringLiteral("電卓"));
}

}  // namespace
