/*
 * Drives the framework's key path from start to finish on a shown, active window. It covers Tab
 * order, focus on clicks, the default button, Space on a focused button, the edit's own keys and
 * the clipboard, the keyboard context menu, committed input method text and exceptions from
 * handlers. The KeyPathTest fixture builds one TForm per test. It records each key the form's
 * OnKeyDown sees as a SeenKey, records each button click by caption, and captures reports of
 * escaping exceptions. Keys are sent to the window as a whole, never to a control, so the focus
 * decides where they go.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/button.h"
#include "framework/edit.h"
#include "framework/form.h"
#include "framework/label.h"
#include "framework/panel.h"
#include "framework/show_message.h"
#include "runtime/exceptions.h"
#include "tests/support/captured_messages.h"
#include "tests/support/key_input.h"
#include "tests/support/printers.h"
#include "tests/support/seen_key.h"

namespace {

using key_input::Click;

// A window with two buttons, a panel holding an edit and a label, a disabled button and a
// default button, in that order of creation. Every key the window's OnKeyDown gets and every
// click is recorded, reports of escaping exceptions are captured.
class KeyPathTest : public ::testing::Test {
 protected:
  // Controls are created in the order Tab is expected to follow. The window must be active before
  // any test, so that keys and clicks reach it.
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientWidth(400);
    form->SetClientHeight(200);
    a = AddButton("A", form.get(), 0);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    // The panel sits below the row of buttons, which spans y 0 to 30, so clicks on the edit or the
    // label cannot land on a button.
    panel->SetBounds(0, 40, 400, 60);
    edit = new TEdit(form.get());
    edit->SetParent(panel);
    edit->SetBounds(0, 0, 300, 30);
    label = new TLabel(form.get());
    label->SetParent(panel);
    label->SetBounds(0, 30, 300, 30);
    b = AddButton("B", form.get(), 100);
    off = AddButton("Off", form.get(), 200);
    // Disabled at the Qt widget, so Tab must skip it.
    off->Widget()->setEnabled(false);
    ok = AddButton("OK", form.get(), 300);
    // Only OK is the default button, so Return and Enter click it wherever the focus is.
    ok->SetDefault(true);
    // The sender must be the form even when a control has the focus. key and keyChar are taken by
    // reference, but this handler only records them.
    form->OnKeyDown = [this](TObject* sender, Word& key, QChar& keyChar, TShiftState shift) {
      EXPECT_EQ(sender, form.get());
      seen.push_back({key, keyChar.unicode(), shift});
      // Turned on per test, to check that the key path reports the exception and stays usable.
      if (throw_in_key_down) throw Exception(QStringLiteral("Too much"));
    };
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // Without this reset the form would be destroyed last, after seen, clicks and captured, which
  // its handlers use.
  void TearDown() override { form.reset(); }

  // Each button is owned by the form but may sit in another parent. Its OnClick keeps only the
  // caption pointer, so the caption must outlive the button, as a string literal does.
  TButton* AddButton(const char* caption, TContainer* parent, float x) {
    auto* button = new TButton(form.get());
    button->SetParent(parent);
    button->SetText(QString::fromLatin1(caption));
    button->SetBounds(x, 0, 80, 30);
    button->OnClick = [this, caption](TObject*) {
      clicks.push_back(caption);
      if (throw_in_click) throw Exception(QStringLiteral("Too much"));
    };
    return button;
  }

  QWidget& window() const { return *form->Widget(); }
  QLineEdit& line() const { return *static_cast<QLineEdit*>(edit->Widget()); }
  QWidget* focus() const { return window().focusWidget(); }
  // With no point given the click lands at the widget's centre. Because QPoint() is null, a click
  // at exactly (0, 0) cannot be asked for.
  void MouseClick(TControl* c, QPoint at = {}) {
    QTest::mouseClick(c->Widget(), Qt::LeftButton, {},
                      at.isNull() ? c->Widget()->rect().center() : at);
  }
  // The click at (2, 15) focuses the edit. The text and caret are set afterwards, and the
  // assertion confirms that the edit really took the focus.
  void FocusEdit(const QString& text, int caret) {
    MouseClick(edit, {2, 15});
    line().setText(text);
    line().setCursorPosition(caret);
    ASSERT_EQ(focus(), edit->Widget());
  }

  std::unique_ptr<TForm> form;
  TButton *a = nullptr, *b = nullptr, *off = nullptr, *ok = nullptr;
  TEdit* edit = nullptr;
  TLabel* label = nullptr;
  std::vector<SeenKey> seen;
  std::vector<std::string> clicks;
  CapturedMessages captured;
  std::vector<QString>& messages = captured.texts;
  bool throw_in_key_down = false;
  bool throw_in_click = false;
};

TEST_F(KeyPathTest, NoControlHasTheFocusWhenTheWindowOpens) {
  EXPECT_EQ(focus(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(KeyPathTest, TabFollowsTheControlTreeSkipsWhatCannotTakeTheFocusAndWraps) {
  // The label takes no focus and off is disabled, so both are skipped, and the last Tab wraps from
  // ok back to a.
  const std::vector<QWidget*> forward = {a->Widget(), edit->Widget(), b->Widget(), ok->Widget(),
                                         a->Widget()};
  for (QWidget* expected : forward) {
    Click(window(), Qt::Key_Tab);
    EXPECT_EQ(focus(), expected);
  }
  // Starts from a, where the forward loop ended, and runs the same order in reverse.
  const std::vector<QWidget*> backward = {ok->Widget(), b->Widget(), edit->Widget(), a->Widget()};
  for (QWidget* expected : backward) {
    Click(window(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), expected);
  }
  // Tab ends the key: OnKeyDown saw only the Shift key itself.
  for (const SeenKey& s : seen) EXPECT_EQ(s.Key, 16) << s;
}

TEST_F(KeyPathTest, ShiftTabFromNoFocusGoesToTheLastControl) {
  Click(window(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focus(), ok->Widget());
}

TEST_F(KeyPathTest, TheEditSelectsItsTextWhenTabBringsTheFocusAndPlacesTheCaretOnAPress) {
  line().setText(QStringLiteral("12345"));
  // From no focus, the first Tab goes to a and the second to the edit.
  Click(window(), Qt::Key_Tab);
  Click(window(), Qt::Key_Tab);
  ASSERT_EQ(focus(), edit->Widget());
  EXPECT_EQ(line().selectedText(), QStringLiteral("12345"));

  MouseClick(a);
  // Clicking a first takes the focus away from the edit. The press at x 2 then focuses it afresh
  // and puts the caret before the first character instead of selecting.
  MouseClick(edit, {2, 15});
  EXPECT_EQ(focus(), edit->Widget());
  EXPECT_FALSE(line().hasSelectedText());
  EXPECT_EQ(line().cursorPosition(), 0);
}

TEST_F(KeyPathTest, AMousePressFocusesAButtonBeforeItsClickAndElsewhereLeavesTheFocus) {
  QWidget* focused_at_click = nullptr;
  // Reading the focus inside OnClick shows that the press focused b before the click was
  // delivered.
  b->OnClick = [&](TObject*) { focused_at_click = focus(); };
  MouseClick(b);
  EXPECT_EQ(focused_at_click, b->Widget());
  EXPECT_EQ(focus(), b->Widget());
  // The label takes no focus and (390, 190) is empty form area, so neither moves the focus off b.
  MouseClick(label);
  QTest::mouseClick(&window(), Qt::LeftButton, {}, {390, 190});
  EXPECT_EQ(focus(), b->Widget());
}

TEST_F(KeyPathTest, TheDefaultButtonTakesReturnAndEnterOnceWhateverHasTheFocus) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  // Return, keypad Enter, and Return with Shift or with Control are all taken by the default
  // button.
  const Case keys[] = {{Qt::Key_Return, {}},
                       {Qt::Key_Enter, Qt::KeypadModifier},
                       {Qt::Key_Return, Qt::ShiftModifier},
                       {Qt::Key_Return, Qt::ControlModifier}};
  // nullptr means no click first, so the focus stays as it is, which at the start is nothing.
  for (TControl* focusOn : std::vector<TControl*>{nullptr, a, edit, ok}) {
    for (const Case& k : keys) {
      if (focusOn) MouseClick(focusOn);
      clicks.clear();
      seen.clear();
      // The text is reset each round and checked afterwards, so the key must not have edited the
      // text even when the edit had the focus.
      line().setText(QStringLiteral("x"));
      Click(window(), k.key, k.modifiers);
      EXPECT_EQ(clicks, std::vector<std::string>{"OK"}) << k.key;
      EXPECT_EQ(line().text(), QStringLiteral("x"));
      // 13 is Return's code in the key tables; once the default button takes the key, that code
      // must not reach OnKeyDown.
      for (const SeenKey& s : seen) EXPECT_NE(s.Key, 13) << "OnKeyDown got the consumed key";
    }
  }
}

TEST_F(KeyPathTest, WithoutADefaultButtonReturnClicksTheFocusedButtonAndGoesOn) {
  // Without a default button, Return on the focused a clicks it and also goes on, so OnKeyDown
  // sees code 13.
  ok->SetDefault(false);
  MouseClick(a);
  clicks.clear();
  Click(window(), Qt::Key_Return);
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_EQ(seen, (std::vector<SeenKey>{{13, 0, {}}}));
}

TEST_F(KeyPathTest, SpaceClicksTheFocusedButtonOnceAndOnlyWithoutModifiers) {
  // Nothing is focused yet, so Space clicks nothing.
  Click(window(), Qt::Key_Space);
  EXPECT_TRUE(clicks.empty());
  MouseClick(b);
  clicks.clear();
  seen.clear();
  Click(window(), Qt::Key_Space);
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
  // Space reaches OnKeyDown as the typed character ' ', not as a code.
  EXPECT_EQ(seen, (std::vector<SeenKey>{{0, u' ', {}}}));
  Click(window(), Qt::Key_Space, Qt::ShiftModifier);
  // Shift+Space does not click, so the count stays at 1.
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(KeyPathTest, AHeldKeyRepeats) {
  // Each auto-repeated Return clicks OK once, three clicks in all.
  for (int i = 0; i < 3; ++i) key_input::Repeat(window(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(clicks, std::vector<std::string>(3, "OK"));
}

TEST_F(KeyPathTest, TheFocusedEditTypesAtTheCaretAndEditsWithItsOwnKeys) {
  using K = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  struct Case {
    K keys;
    const char* text;
  };
  // Every case starts from '12345' with the caret at 2, so x lands between 2 and 3. Control+A then
  // x replaces all the text, and cutting everything then pasting twice doubles it. Control+5,
  // Escape, Up and F5 change nothing.
  const Case cases[] = {
      {{{Qt::Key_X, {}}}, "12x345"},
      {{{Qt::Key_Space, {}}}, "12 345"},
      {{{Qt::Key_Backspace, {}}}, "1345"},
      {{{Qt::Key_Delete, {}}}, "1245"},
      {{{Qt::Key_Left, {}}, {Qt::Key_X, {}}}, "1x2345"},
      {{{Qt::Key_Right, {}}, {Qt::Key_X, {}}}, "123x45"},
      {{{Qt::Key_Home, {}}, {Qt::Key_X, {}}}, "x12345"},
      {{{Qt::Key_End, {}}, {Qt::Key_X, {}}}, "12345x"},
      {{{Qt::Key_A, ctrl}, {Qt::Key_X, {}}}, "x"},
      {{{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}}, ""},
      {{{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}, {Qt::Key_V, ctrl}}, "1234512345"},
      {{{Qt::Key_A, ctrl}, {Qt::Key_C, ctrl}, {Qt::Key_End, {}}, {Qt::Key_V, ctrl}}, "1234512345"},
      {{{Qt::Key_5, ctrl}}, "12345"},
      {{{Qt::Key_Escape, {}}, {Qt::Key_Up, {}}, {Qt::Key_F5, {}}}, "12345"},
  };
  for (const Case& c : cases) {
    FocusEdit(QStringLiteral("12345"), 2);
    for (const auto& [key, modifiers] : c.keys) Click(window(), key, modifiers);
    EXPECT_EQ(line().text(), QString::fromLatin1(c.text)) << c.text;
  }
}

// Each key the edit handled still reaches OnKeyDown, with Key and KeyChar cleared to 0 and Shift
// kept, after the event for any modifier key pressed with it. For example, selecting '234' in
// '12345' and typing 7 gives '175' with the caret at 2.
TEST_F(KeyPathTest, AKeyTheEditTookReachesOnKeyDownOnceCleared) {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const SeenKey ctrlKey{17, 0, ssCtrl}, shiftKey{16, 0, ssShift};
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int selectionStart, selectionLength;  // in "12345"; a length of 0 is the caret alone
    const char* text;
    int caret;
    const char* selected;
    const char* clipboard;  // "9" before each key
    std::vector<SeenKey> seen;
  };
  const Case cases[] = {
      {"typed character", Qt::Key_7, {}, 1, 3, "175", 2, "", "9", {{0, 0, {}}}},
      {"Backspace", Qt::Key_Backspace, {}, 2, 0, "1345", 1, "", "9", {{0, 0, {}}}},
      {"Delete", Qt::Key_Delete, {}, 2, 0, "1245", 2, "", "9", {{0, 0, {}}}},
      {"Left", Qt::Key_Left, {}, 2, 0, "12345", 1, "", "9", {{0, 0, {}}}},
      {"Right", Qt::Key_Right, {}, 2, 0, "12345", 3, "", "9", {{0, 0, {}}}},
      {"Home", Qt::Key_Home, {}, 2, 0, "12345", 0, "", "9", {{0, 0, {}}}},
      {"End", Qt::Key_End, {}, 2, 0, "12345", 5, "", "9", {{0, 0, {}}}},
      {"Shift+Home", Qt::Key_Home, shift, 2, 0, "12345", 0, "12", "9", {shiftKey, {0, 0, ssShift}}},
      {"Control+A", Qt::Key_A, ctrl, 2, 0, "12345", 5, "12345", "9", {ctrlKey, {0, 0, ssCtrl}}},
      {"Control+C", Qt::Key_C, ctrl, 2, 2, "12345", 4, "34", "34", {ctrlKey, {0, 0, ssCtrl}}},
      {"Control+X", Qt::Key_X, ctrl, 2, 2, "125", 2, "", "34", {ctrlKey, {0, 0, ssCtrl}}},
      {"Control+V", Qt::Key_V, ctrl, 2, 0, "129345", 3, "", "9", {ctrlKey, {0, 0, ssCtrl}}},
  };
  for (const Case& c : cases) {
    FocusEdit(QStringLiteral("12345"), c.selectionStart);
    // A length of 0 keeps just the caret placed by FocusEdit.
    if (c.selectionLength > 0) line().setSelection(c.selectionStart, c.selectionLength);
    // A known clipboard gives Control+V a known paste: '9' at caret 2 gives '129345' with the
    // caret at 3. It also shows what Control+C and Control+X copy.
    QApplication::clipboard()->setText(QStringLiteral("9"));
    seen.clear();
    Click(window(), c.key, c.modifiers);
    EXPECT_EQ(line().text(), QString::fromLatin1(c.text)) << c.what;
    EXPECT_EQ(line().cursorPosition(), c.caret) << c.what;
    EXPECT_EQ(line().selectedText(), QString::fromLatin1(c.selected)) << c.what;
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.clipboard)) << c.what;
    // The key itself, after the modifier key pressed with it.
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

TEST_F(KeyPathTest, ShiftF10OpensTheFocusedEditsMenuAndNothingElseOpensOneByKeyboard) {
  // Closes any menu that opened, so the next check starts clean, and tells whether one had opened.
  const auto menuOpened = [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu) menu->close();
    return menu != nullptr;
  };
  MouseClick(a);
  // Shift+F10 opens no menu for a focused button.
  Click(window(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_FALSE(menuOpened());
  FocusEdit(QStringLiteral("1"), 1);
  // A keyboard context menu event sent straight to the edit must not open the menu; the menu is
  // expected only from Shift+F10 through the key path.
  QContextMenuEvent fromTheMenuKey(QContextMenuEvent::Keyboard, {2, 2},
                                   edit->Widget()->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(edit->Widget(), &fromTheMenuKey);
  EXPECT_FALSE(menuOpened());
  seen.clear();
  Click(window(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(menuOpened());
  EXPECT_EQ(seen, (std::vector<SeenKey>{{16, 0, ssShift}}));  // F10 itself was consumed
}

TEST_F(KeyPathTest, CommittedInputMethodTextIsOneKeyEventPerCodeUnit) {
  // With nothing focused, each UTF-16 code unit of the committed text reaches OnKeyDown as one
  // event with KeyChar set.
  key_input::Commit(window(), QStringLiteral("1\uFF15"));
  EXPECT_EQ(seen, (std::vector<SeenKey>{{0, u'1', {}}, {0, 0xFF15, {}}}));

  FocusEdit(QStringLiteral("ab"), 1);
  seen.clear();
  // With the edit focused, the text goes in at the caret between a and b. OnKeyDown still gets one
  // event per code unit, cleared to 0 because the edit took them.
  key_input::Commit(window(), QStringLiteral("12"));
  EXPECT_EQ(line().text(), QStringLiteral("a12b"));
  EXPECT_EQ(seen, (std::vector<SeenKey>{{0, 0, {}}, {0, 0, {}}}));

  // Text still being composed makes no key event.
  seen.clear();
  QInputMethodEvent composing(QStringLiteral("3"), {});
  QApplication::sendEvent(edit->Widget(), &composing);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(line().text(), QStringLiteral("a12b"));
}

TEST_F(KeyPathTest, AnExceptionEndsItsKeyIsReportedAndLaterKeysStillWork) {
  // The report is the exception's message with a full stop added, and the next key still reaches
  // OnKeyDown.
  throw_in_key_down = true;
  Click(window(), Qt::Key_1);
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Too much.")});
  throw_in_key_down = false;
  Click(window(), Qt::Key_2);
  EXPECT_EQ(seen.back(), (SeenKey{0, u'2', {}}));

  // From the default button's click, the key goes no further.
  throw_in_click = true;
  seen.clear();
  // This throw makes the second report, and seen stays empty because no part of the Return passes
  // the throwing click.
  Click(window(), Qt::Key_Return);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(seen.empty());
}

TEST_F(KeyPathTest, KeysOfAnotherWindowAreLeftAlone) {
  // A separate top-level QLineEdit becomes the active window instead of the form. Its 7 and Tab
  // stay with it: the Tab adds no text, and OnKeyDown sees nothing.
  QLineEdit other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QTest::keyClicks(&other, QStringLiteral("7\t"));
  EXPECT_EQ(other.text(), QStringLiteral("7"));
  EXPECT_TRUE(seen.empty());
}

}  // namespace
