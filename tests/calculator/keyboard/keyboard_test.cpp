/*
 * Tests the calculator window driven by real key events from the key_input helpers, with the
 * window activated before each test. Typed characters, Return and keypad Enter act like the keypad
 * buttons. Where the focus is (nowhere, a button or the display) decides whether a key reaches the
 * calculator, the focused button or the line edit. Focus maps the focused widget back to a form
 * component's name, so expectations can name controls. Further tests cover key repeat, modifiers,
 * full-width input, input-method commits, tab order and overflow reports.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "tests/support/calculator_fixture.h"
#include "tests/support/key_input.h"

namespace {

// The calculator window, active, worked from the keyboard.
class KeyboardTest : public CalculatorTest {
 protected:
  void SetUp() override {
    CalculatorTest::SetUp();
    window().activateWindow();
    // Key events go to the active window, so the fixture waits until the window is reported active
    // before any test presses keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  QWidget& window() const { return *form->Widget(); }
  // The cast assumes Edit1's widget is a QLineEdit.
  QLineEdit& display() const { return *static_cast<QLineEdit*>(form->Edit1->Widget()); }
  void Type(const char* text) { key_input::Type(window(), QString::fromLatin1(text)); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    key_input::Click(window(), key, modifiers);
  }
  // The name of the focused control, "" when none has the focus.
  QString Focus() const {
    const QWidget* w = window().focusWidget();
    for (TComponent* c : form->Components()) {
      // The check on w makes Focus return "" when nothing has focus, even if some control's
      // Widget() were null.
      if (auto* control = dynamic_cast<TControl*>(c); control && control->Widget() == w && w) {
        return control->Name();
      }
    }
    return QString();
  }
  // A press at the left end of the display: it takes the focus with the caret before the text.
  void ClickDisplayAtStart() {
    // x = 2 is just inside the left edge, at mid-height, so the caret lands before the first
    // character.
    QTest::mouseClick(&display(), Qt::LeftButton, {}, QPoint(2, display().height() / 2));
  }
};

TEST_F(KeyboardTest, TypedKeysWorkLikeTheKeypad) {
  Type("12+3");
  Press(Qt::Key_Return);
  EXPECT_EQ(Display(), QStringLiteral("15"));
  EXPECT_EQ(Expression(), QStringLiteral("12 + 3 = 15"));
  EXPECT_EQ(State(), 'D');
}

// What each key does, by where the focus is. Each column starts from 1 × 23 (display "23"):
// no focus; the key 3 clicked last, so it has the focus; or after ＝ (1 × 23 = 23 shown, a
// finished value) with a press at the start of the display.
TEST_F(KeyboardTest, EachKeyByWhereTheFocusIs) {
  // Column values index cell, columnNames, startFocus, startExpression and startState alike.
  enum Column { kNone, kButton, kDisplay };
  struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = {};
  };
  // What changed: nullptr (or 0) for unchanged.
  struct After {
    // A null, 0 or false field makes the checks below expect the column's starting value instead.
    const char* display = nullptr;
    const char* expression = nullptr;
    const char* focus = nullptr;
    char state = 0;
    bool menu = false;
  };
  struct Row {
    const char* what;
    std::vector<Stroke> keys;
    After cell[3];
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  // Each row gives the keys pressed and the change expected in each column. For example, 5 appends
  // to 23 with no focus or with a button focused, but with the caret at the display's start the
  // line edit inserts it, giving 523.
  const Row rows[] = {
      {"digit", {{Qt::Key_5}}, {{"235"}, {"235"}, {"523"}}},
      {"point", {{Qt::Key_Period}}, {{"23."}, {"23."}, {".23"}}},
      {"plus",
       {{Qt::Key_Plus}},
       {{.expression = "1 × 23 = 23", .state = 'B'},
        {.expression = "1 × 23 = 23", .state = 'B'},
        {"+23"}}},
      {"Return",
       {{Qt::Key_Return}},
       {{.expression = "1 × 23 = 23", .state = 'D'},
        {.expression = "1 × 23 = 23", .state = 'D'},
        {"529", "23 × 23 = 529"}}},
      {"keypad Enter",
       {{Qt::Key_Enter, Qt::KeypadModifier}},
       {{.expression = "1 × 23 = 23", .state = 'D'},
        {.expression = "1 × 23 = 23", .state = 'D'},
        {"529", "23 × 23 = 529"}}},
      {"Space", {{Qt::Key_Space}}, {{}, {"233"}, {" 23"}}},
      {"Tab", {{Qt::Key_Tab}}, {{.focus = "Edit1"}, {.focus = "Button12"}, {.focus = "Button1"}}},
      {"Shift+Tab",
       {{Qt::Key_Backtab, Qt::ShiftModifier}},
       {{.focus = "Button16"}, {.focus = "Button10"}, {.focus = "Button16"}}},
      {"Backspace", {{Qt::Key_End}, {Qt::Key_Backspace}}, {{}, {}, {"2"}}},
      {"Delete", {{Qt::Key_Delete}}, {{}, {}, {"3"}}},
      {"right arrow", {{Qt::Key_Right}, {Qt::Key_5}}, {{"235"}, {"235"}, {"253"}}},
      {"left arrow", {{Qt::Key_End}, {Qt::Key_Left}, {Qt::Key_5}}, {{"235"}, {"235"}, {"253"}}},
      {"Home", {{Qt::Key_End}, {Qt::Key_Home}, {Qt::Key_5}}, {{"235"}, {"235"}, {"523"}}},
      {"Shift+F10", {{Qt::Key_F10, Qt::ShiftModifier}}, {{}, {}, {.menu = true}}},
      {"Escape, up, down, F5",
       {{Qt::Key_Escape}, {Qt::Key_Up}, {Qt::Key_Down}, {Qt::Key_F5}},
       {{}, {}, {}}},
      {"other character", {{Qt::Key_A}}, {{}, {}, {"a23"}}},
      {"Control+digit", {{Qt::Key_5, ctrl}}, {{}, {}, {}}},
      {"select all", {{Qt::Key_A, ctrl}, {Qt::Key_5}}, {{"235"}, {"235"}, {"5"}}},
      {"cut and paste",
       {{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}, {Qt::Key_V, ctrl}},
       {{}, {}, {"2323"}}},
      {"copy",
       {{Qt::Key_A, ctrl}, {Qt::Key_C, ctrl}, {Qt::Key_End}, {Qt::Key_V, ctrl}},
       {{}, {}, {"2323"}}},
  };
  const char* const columnNames[] = {"no focus", "Button11 focused", "display focused"};
  const char* const startFocus[] = {"", "Button11", "Edit1"};
  const char* const startExpression[] = {"", "", "1 × 23 = 23"};
  // The display column starts after ＝, hence 'D' and a full expression; the other two stop before
  // ＝ with 'C'.
  const char startState[] = {'C', 'C', 'D'};

  for (const Row& row : rows) {
    for (int column : {kNone, kButton, kDisplay}) {
      Reopen();
      // Calling the handlers directly builds 1 × 23 without giving any control the focus.
      // Button1Click works from the sender it is given.
      form->Button1Click(form->Button9);
      form->Button8Click(form.get());
      form->Button1Click(form->Button10);
      // Only the button column clicks Button11 for real, so it takes the focus; the other columns
      // call the handler for the same key.
      if (column == kButton) Click(form->Button11);
      if (column != kButton) form->Button1Click(form->Button11);
      if (column == kDisplay) {
        // Button15Click completes 1 × 23 = 23, then the press at the start of the display moves
        // focus and caret there.
        form->Button15Click(form.get());
        ClickDisplayAtStart();
      }
      ASSERT_EQ(Focus(), QString::fromLatin1(startFocus[column]));
      ASSERT_EQ(Display(), QStringLiteral("23"));

      for (const Stroke& s : row.keys) Press(s.key, s.modifiers);
      // Shift+F10 can open the line edit's context menu as a popup. It is closed before the
      // checks, and whether it appeared is compared with After::menu.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu) menu->close();

      const After& a = row.cell[column];
      const std::string where = std::string(row.what) + ", " + columnNames[column];
      EXPECT_EQ(Display(), QString::fromUtf8(a.display ? a.display : "23")) << where;
      EXPECT_EQ(Expression(),
                QString::fromUtf8(a.expression ? a.expression : startExpression[column]))
          << where;
      EXPECT_EQ(Focus(), QString::fromLatin1(a.focus ? a.focus : startFocus[column])) << where;
      EXPECT_EQ(State(), a.state ? a.state : startState[column]) << where;
      EXPECT_EQ(menu != nullptr, a.menu) << where;
      EXPECT_TRUE(messages.empty()) << where;
    }
  }
}

TEST_F(KeyboardTest, HoldingReturnRepeatsEquals) {
  Type("2+3");
  for (const char* shown : {"5", "8", "11"}) {
    // Each auto-repeated Return performs ＝ again, adding 3 each time: 5, 8, 11.
    key_input::Repeat(window(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Display(), QString::fromLatin1(shown));
  }
}

TEST_F(KeyboardTest, ReturnWithAKeyFocusedRunsEqualsOnceAndNotThatKey) {
  struct Case {
    const char* typed;
    const char* clicked;
    const char* display;
    const char* expression;
  };
  const Case cases[] = {
      {"2+", "Button7", "8", "2 + 6 = 8"},
      {"2+3", "Button15", "8", "5 + 3 = 8"},
  };
  for (const Case& c : cases) {
    Reopen();
    Type(c.typed);
    // FindComponent looks the button up by name; the cast assumes it is a TButton.
    Click(static_cast<TButton*>(form->FindComponent(QString::fromLatin1(c.clicked))));
    // Return performs ＝ once, not a click of the focused key. After 2+, Button7 enters 6 and
    // Return gives 2 + 6 = 8. After 2+3, Button15 gives 5 and Return repeats + 3 to give 8.
    Press(Qt::Key_Return);
    EXPECT_EQ(Display(), QString::fromLatin1(c.display)) << c.clicked;
    EXPECT_EQ(Expression(), QString::fromUtf8(c.expression)) << c.clicked;
  }
}

// FormKeyDown goes by KeyChar alone: Delete (code 46, that of ".") and keys with Control or
// Command type nothing, Shift is not looked at, full-width forms match no row.
TEST_F(KeyboardTest, OnlyTheTypedCharacterCounts) {
  struct Case {
    const char* what;
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers;
    const char* display;
  };
  const Case cases[] = {
      {"Delete", Qt::Key_Delete, "\x7f", {}, ""},
      {"Control+5", Qt::Key_5, "5", Qt::ControlModifier, ""},
      {"Command+5", Qt::Key_5, "5", Qt::MetaModifier, ""},
      {"Control+.", Qt::Key_Period, ".", Qt::ControlModifier, ""},
      {"Shift+5 typing 5", Qt::Key_5, "5", Qt::ShiftModifier, "5"},
      {"Shift+= typing +", Qt::Key_Plus, "+", Qt::ShiftModifier, "+"},
      {"keypad 7", Qt::Key_7, "7", Qt::KeypadModifier, "7"},
      {"keypad point", Qt::Key_Period, ".", Qt::KeypadModifier, "."},
  };
  for (const Case& c : cases) {
    Reopen();
    // Each case sends one key with the given text and modifiers to a fresh form; the display ""
    // means nothing was typed, and the state stays 'A' either way.
    key_input::Click(window(), c.key, c.text, c.modifiers);
    EXPECT_EQ(Display(), QString::fromLatin1(c.display)) << c.what;
    EXPECT_EQ(State(), 'A') << c.what;
  }
  Reopen();
  // Full-width digit, plus, full stop and equals, committed through the input method, type
  // nothing.
  for (const QString& fullWidth : {QStringLiteral("\uFF15"), QStringLiteral("\uFF0B"),
                                   QStringLiteral("\uFF0E"), QStringLiteral("\uFF1D")}) {
    key_input::Commit(window(), fullWidth);
    EXPECT_EQ(Display(), QString());
    EXPECT_EQ(State(), 'A');
  }
}

TEST_F(KeyboardTest, TheAddedOperatorCharactersActLikeTheirKeys) {
  struct Case {
    const char* typed;
    const char* display;
    const char* expression;
  };
  // The last case shows a repeated =: 2+3= gives 5, and the second = adds 3 again to give 8.
  const Case cases[] = {
      {"6-2=", "4", "6 - 2 = 4"},       {"6*2=", "12", "6 × 2 = 12"}, {"6/2=", "3", "6 ÷ 2 = 3"},
      {"-5*2=", "-10", "-5 × 2 = -10"}, {"2+3==", "8", "5 + 3 = 8"},
  };
  for (const Case& c : cases) {
    Reopen();
    Type(c.typed);
    EXPECT_EQ(Display(), QString::fromLatin1(c.display)) << c.typed;
    EXPECT_EQ(Expression(), QString::fromUtf8(c.expression)) << c.typed;
  }
}

TEST_F(KeyboardTest, AfterAClickOnTimesADigitGoesThroughAndSpacePressesTimesAgain) {
  Click(form->Button11);  // 3
  Click(form->Button8);   // ×
  Type("4");
  EXPECT_EQ(Display(), QStringLiteral("4"));
  // Space presses the focused Button8 again, performing × on 3 and 4 to give 12.
  Press(Qt::Key_Space);
  EXPECT_EQ(Display(), QStringLiteral("12"));
  EXPECT_EQ(Expression(), QStringLiteral("3 × 4 = 12"));
  // Typing 4 reached the calculator, but the focus stayed on Button8.
  EXPECT_EQ(Focus(), QStringLiteral("Button8"));
}

TEST_F(KeyboardTest, TabCyclesFromTheDisplayThroughTheKeys) {
  Press(Qt::Key_Tab);
  EXPECT_EQ(Focus(), QStringLiteral("Edit1"));
  // From Edit1, twelve Tabs reach Button12, and five more pass Button13 to Button16 and wrap back
  // to Edit1. Shift+Tab from Edit1 then goes back to Button16.
  for (int i = 0; i < 12; ++i) Press(Qt::Key_Tab);
  EXPECT_EQ(Focus(), QStringLiteral("Button12"));
  for (int i = 0; i < 5; ++i) Press(Qt::Key_Tab);
  EXPECT_EQ(Focus(), QStringLiteral("Edit1"));
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focus(), QStringLiteral("Button16"));
  EXPECT_EQ(State(), 'A');
}

TEST_F(KeyboardTest, AnInputMethodCommitTypesEachCharacter) {
  key_input::Commit(window(), QStringLiteral("12"));
  EXPECT_EQ(Display(), QStringLiteral("12"));
  // The press puts the caret before 12, so the committed +3 is inserted there, giving +312 with no
  // operation run.
  ClickDisplayAtStart();
  key_input::Commit(window(), QStringLiteral("+3"));
  EXPECT_EQ(Display(), QStringLiteral("+312"));
  EXPECT_EQ(State(), 'A');
}

TEST_F(KeyboardTest, AnOverflowFromAKeyIsReportedAndTheKeysGoOn) {
  for (const char* equals : {"Return", "="}) {
    Reopen();
    // Each variant counts its reports from zero.
    messages.clear();
    EditDisplay(QStringLiteral("1E200"));
    Type("*1");
    EditDisplay(QStringLiteral("1E200"));
    // The typed '=' and Return must end in the same failed ＝.
    if (equals[0] == '=') {
      Type("=");
    } else {
      Press(Qt::Key_Return);
    }
    EXPECT_EQ(messages, std::vector<QString>{Overflow()}) << equals;
    EXPECT_EQ(Expression(), QStringLiteral("1E200 × 1E200 = ")) << equals;
    // After the failure, a fresh right operand of 2 lets the pending × with 1E200 succeed without
    // another report.
    EditDisplay(QString());
    Type("2");
    Press(Qt::Key_Return);
    EXPECT_EQ(Expression(), QStringLiteral("1E200 × 2 = 2E200")) << equals;
    EXPECT_EQ(messages.size(), 1u) << equals;
  }
}

}  // namespace
