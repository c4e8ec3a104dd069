#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "calculator/unit1.h"
#include "framework/create_form.h"
#include "framework/show_message.h"
#include "tests/support/captured_messages.h"
#include "tests/support/printers.h"

// Keys or a display text spelled as a test name, which takes letters and digits only: "2+3=="
// becomes 2Plus3EqEq, a character with no name its code, as in UFF0D.
inline std::string TestName(const char* utf8) {
  std::string name;
  for (QChar c : QString::fromUtf8(utf8)) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) {
      name += static_cast<char>(u);
    } else if (u == u'+') {
      name += "Plus";
    } else if (u == u'-') {
      name += "Minus";
    } else if (u == u'*') {
      name += "Times";
    } else if (u == u'/') {
      name += "Div";
    } else if (u == u'=') {
      name += "Eq";
    } else if (u == u'.') {
      name += "Pt";
    } else if (u == u',') {
      name += "Comma";
    } else if (u == u' ') {
      name += "Space";
    } else {
      name += 'U';
      name += QString::number(u, 16).toUpper().toStdString();
    }
  }
  return name;
}

// A shown calculator window whose keys are clicked like a user would, with the reports of
// escaping exceptions captured instead of shown.
class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(ConstructForm<TForm1>(nullptr, &Form1));
    // What the create handling does to the texts before the window is first shown.
    form->Label1->SetText(QString());
    form->Edit1->SetText(QString());
    form->Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
  }

  void TearDown() override {
    form.reset();
    Form1 = nullptr;
  }

  // A newly created window, as if the program had started again.
  void Reopen() {
    TearDown();
    SetUp();
  }

  // The key for one character: digits and "." by their caption, + - * / = for ＋ － × ÷ ＝.
  TButton* KeyFor(QChar c) const {
    QString caption(c);
    if (c == u'+') caption = QStringLiteral("\uFF0B");
    if (c == u'-') caption = QStringLiteral("\uFF0D");
    if (c == u'*') caption = QStringLiteral("\u00D7");
    if (c == u'/') caption = QStringLiteral("\u00F7");
    if (c == u'=') caption = QStringLiteral("\uFF1D");
    for (TComponent* component : form->Components()) {
      auto* button = dynamic_cast<TButton*>(component);
      if (button && button->Text() == caption) return button;
    }
    ADD_FAILURE() << "no key for " << caption;
    return nullptr;
  }

  void Click(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

  // Clicks the keys of a sequence such as "2+3==".
  void Keys(const std::string& keys) {
    for (char c : keys) {
      if (c == ' ') continue;
      if (TButton* b = KeyFor(QChar::fromLatin1(c))) Click(b);
    }
  }

  // Changes the display the way typing into it does: no state field sees it.
  void EditDisplay(const QString& text) {
    static_cast<QLineEdit*>(form->Edit1->Widget())->setText(text);
  }

  QString Display() const { return form->Edit1->Text(); }
  QString Expression() const { return form->Label1->Text(); }

  // The state by the names the state table uses, "?" for a combination that must not occur.
  char State() const {
    const bool f1 = form->Flg1(), f2 = form->Flg2(), f3 = form->Flg3();
    const bool op = form->Func() != TForm1::kNoOperator;
    if (!f1 && !f2 && !f3 && !op) return 'A';
    if (f1 && f2 && !f3 && op) return 'B';
    if (f1 && !f2 && !f3 && op) return 'C';
    if (f1 && f2 && f3 && op) return 'D';
    if (!f1 && f2 && f3 && !op) return 'E';
    if (!f1 && f2 && !f3 && !op) return 'F';
    return '?';
  }

  // Invariants 1 to 3 of the state.
  ::testing::AssertionResult InvariantsHold() const {
    const int func = form->Func();
    if (func < TForm1::kNoOperator || func > TForm1::kDivide)
      return ::testing::AssertionFailure() << "func " << func;
    if (form->Flg1() != (func != 0)) return ::testing::AssertionFailure() << "flg1 vs func";
    if (form->Flg3() && !form->Flg2()) return ::testing::AssertionFailure() << "flg3 without flg2";
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<TForm1> form;
  CapturedMessages captured;
  std::vector<QString>& messages = captured.texts;

  static QString Overflow() { return QStringLiteral("浮動小数点数のオーバーフロー."); }
  static QString InvalidOp() { return QStringLiteral("不正な浮動小数点数演算命令."); }
};
