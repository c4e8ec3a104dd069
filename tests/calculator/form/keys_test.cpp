/*
 * Drives the calculator through key sequences and checks the display, the expression line, the
 * state letter and that no message was shown. Row tables feed KeySequenceTest and EditRow tables
 * feed DisplayEditTest, with each instance named after its keys by RowName or EditRowName. The
 * remaining tests look inside the form at Vari, Prev and Func, or change the decimal separator.
 * CommaLocaleTest changes the shared FormatSettings before the fixture builds the form and
 * restores it after the fixture tears down, so later tests see the original separator.
 */
#include <cmath>
#include <string>

#include "runtime/format_settings.h"
#include "tests/support/calculator_fixture.h"

namespace {

// Keys clicked from window creation: + - * / = stand for ＋ － × ÷ ＝.
struct Row {
  const char* keys;
  const char* display;
  const char* expression;
  // The state letter the form reports afterwards; these tables use A to F.
  char state;
};

// gtest prints a failing parameter through this overload, so a failure shows only the key string.
void PrintTo(const Row& r, std::ostream* os) {
  *os << '"' << r.keys << '"';
}

// A row by its keys: 2Plus3EqEq for "2+3==".
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  // The empty sequence has no characters to name, and a test name must not be empty, so it gets a
  // fixed one.
  return *info.param.keys ? TestName(info.param.keys) : "NoKeys";
}

class KeySequenceTest : public CalculatorTest, public ::testing::WithParamInterface<Row> {};

TEST_P(KeySequenceTest, EndsWithTheDisplayExpressionAndState) {
  const Row& row = GetParam();
  // Keys clicks each character's key in order, starting from the fixture's fresh form.
  Keys(row.keys);
  EXPECT_EQ(Display(), QString::fromUtf8(row.display));
  EXPECT_EQ(Expression(), QString::fromUtf8(row.expression));
  EXPECT_EQ(State(), row.state);
  // Every row must run without the form raising any message.
  EXPECT_TRUE(messages.empty());
}

// The key sequences of the state table, with their intermediate displays as rows of their own.
INSTANTIATE_TEST_SUITE_P(StateTable, KeySequenceTest,
                         ::testing::ValuesIn(std::vector<Row>{
                             {"", "", "", 'A'},
                             {"2+3=", "5", "2 + 3 = 5", 'D'},
                             {"2+3==", "8", "5 + 3 = 8", 'D'},
                             {"2+3===", "11", "8 + 3 = 11", 'D'},
                             {"2+3*", "5", "2 + 3 = 5", 'B'},
                             {"2+3*4=", "20", "5 × 4 = 20", 'D'},
                             {"2*3+", "6", "2 × 3 = 6", 'B'},
                             {"2*3+4-", "10", "6 + 4 = 10", 'B'},
                             {"2*3+4-5/", "5", "10 - 5 = 5", 'B'},
                             {"2*3+4-5/5=", "1", "5 ÷ 5 = 1", 'D'},
                             {"5=+3=", "+3", "", 'E'},
                             {"5=*2", "2", "", 'A'},
                             {"3*4=2+=", "6", "2 + 4 = 6", 'D'},
                             {"2+=", "2", "2 + 0 = 2", 'D'},
                             {"-5*3=", "-15", "-5 × 3 = -15", 'D'},
                             {"-+5", "+5", "", 'A'},
                             {"*5", "5", "", 'A'},
                             {"-*5=", "-5", "", 'E'},
                             {"5*-3=", "2", "5 - 3 = 2", 'D'},
                             {"2+3=7", "7", "2 + 3 = 5", 'A'},
                             {"2+3=7+1=", "8", "7 + 1 = 8", 'D'},
                             {"2+3=*4=", "20", "5 × 4 = 20", 'D'},
                             {"=5", "5", "", 'A'},
                             {"007+", "007", "", 'B'},
                             {"007+1=", "8", "7 + 1 = 8", 'D'},
                             {"1..5", "1.5", "", 'A'},
                             {"2+3=.", ".", "2 + 3 = 5", 'A'},
                             {"2+3=.5", ".5", "2 + 3 = 5", 'A'},
                             {"2+3=.5+1=", "1.5", "0.5 + 1 = 1.5", 'D'},
                             {"1/0=", "0", "1 ÷ 0 = 0", 'D'},
                             {"1/0==", "0", "0 ÷ 0 = 0", 'D'},
                             {"-=", "-", "", 'E'},
                         }),
                         RowName);

// Digit, point and operator keys on their own.
INSTANTIATE_TEST_SUITE_P(Keys, KeySequenceTest,
                         ::testing::ValuesIn(std::vector<Row>{
                             {"007", "007", "", 'A'},
                             {".", ".", "", 'A'},
                             {".5", ".5", "", 'A'},
                             {"1.2.", "1.2", "", 'A'},
                             {"12+3", "3", "", 'C'},
                             {"12+.", ".", "", 'C'},
                             {"-5.2", "-5.2", "", 'A'},
                             {"+", "+", "", 'A'},
                             {"-", "-", "", 'A'},
                             {"*", "", "", 'A'},
                             {"/", "", "", 'A'},
                             {"-+", "+", "", 'A'},
                             {"--", "-", "", 'A'},
                             {"-*", "-", "", 'A'},
                             {"-5*", "-5", "", 'B'},
                             {"5+*", "5", "", 'B'},
                             {"5+*3=", "15", "5 × 3 = 15", 'D'},
                             {"2+3=+4=", "9", "5 + 4 = 9", 'D'},
                             {"2+3=+", "5", "2 + 3 = 5", 'B'},
                             {"5=", "5", "", 'E'},
                             {"5==", "5", "", 'E'},
                             {"5=+", "+", "", 'A'},
                             {"5=*", "5", "", 'F'},
                             {"5=*=", "5", "", 'E'},
                             {"5=*3", "3", "", 'A'},
                             {"5=*+", "+", "", 'A'},
                             {"=", "", "", 'E'},
                             {"3-5=", "-2", "3 - 5 = -2", 'D'},
                             {"12-3=", "9", "12 - 3 = 9", 'D'},
                             {"12*3=", "36", "12 × 3 = 36", 'D'},
                             {"12/3=", "4", "12 ÷ 3 = 4", 'D'},
                             {"1/3=", "0.333333333333333", "1 ÷ 3 = 0.333333333333333", 'D'},
                             {"1/3*3=", "1", "0.333333333333333 × 3 = 1", 'D'},
                             {".1+.2-.3=", "5.55111512312578E-17",
                              "0.3 - 0.3 = 5.55111512312578E-17", 'D'},
                             {"999999999999999+1=", "1E15", "999999999999999 + 1 = 1E15", 'D'},
                             {"8/0=", "0", "8 ÷ 0 = 0", 'D'},
                             {"0/0=", "0", "0 ÷ 0 = 0", 'D'},
                         }),
                         RowName);

// 2 + 3 = leaves Vari at 5 and Prev at 3; a new digit starts a fresh entry in state A without
// clearing either, and only + stores the entry 7 in Vari.
TEST_F(CalculatorTest, ANewCalculationKeepsAccumulatorOperandAndExpression) {
  Keys("2+3=");
  Keys("7");
  EXPECT_EQ(form->Vari(), 5.0);
  EXPECT_EQ(form->Prev(), 3.0);
  EXPECT_EQ(State(), 'A');
  Keys("+");
  EXPECT_EQ(form->Vari(), 7.0);
}

// The minus starts the entry instead of subtracting, so Vari holds -5 and the pending operator is
// multiply.
TEST_F(CalculatorTest, ASignedFirstOperandIsStored) {
  Keys("-5*");
  EXPECT_EQ(form->Vari(), -5.0);
  EXPECT_EQ(form->Func(), TForm1::kMultiply);
}

// Division by zero gives +0 with no message, and Prev keeps the divisor 0, so the 1/0== row
// divides 0 by 0.
TEST_F(CalculatorTest, AFailedDivisionStoresPlusZeroAndKeepsItsOperand) {
  Keys("1/0=");
  EXPECT_EQ(form->Vari(), 0.0);
  EXPECT_FALSE(std::signbit(form->Vari()));
  EXPECT_EQ(form->Prev(), 0.0);
  // A negative dividend must still store +0, not -0.
  Keys("-8/0=");
  EXPECT_FALSE(std::signbit(form->Vari()));
  EXPECT_TRUE(messages.empty());
}

// The first = reads the full edited text; the second re-reads Prev from its 15-digit text
// 0.123456789012346, and 1.12345678901235 plus that shows 1.24691357802469.
TEST_F(CalculatorTest, RepeatedEqualsUsesThe15DigitTextOfTheOperand) {
  Keys("1+0");
  EditDisplay(QStringLiteral("0.1234567890123456789"));
  Keys("=");
  EXPECT_EQ(form->Prev(), 0.1234567890123456789);
  Keys("=");
  EXPECT_EQ(Display(), QStringLiteral("1.24691357802469"));
  EXPECT_EQ(form->Prev(), 0.123456789012346) << "prev, rounded to 15 digits";
}

// Button9 is the 1 key; the display must keep every keyed digit, with none dropped at 400.
TEST_F(CalculatorTest, FourHundredDigitsMakeFourHundredCharacters) {
  for (int i = 0; i < 400; ++i) Click(form->Button9);
  EXPECT_EQ(Display(), QString(400, u'1'));
}

// Direct edits of the display between keys.
struct EditRow {
  const char* before;  // keys before the edit
  const char* edit;    // the display's new text
  const char* after;   // keys after it
  // Expected values after both key runs, checked as in KeySequenceTest.
  const char* display;
  const char* expression;
  char state;
};

void PrintTo(const EditRow& r, std::ostream* os) {
  *os << '"' << r.before << "\" [" << r.edit << "] \"" << r.after << '"';
}

// A row by its keys and its edit: 2Plus3_Emptied_Times, 5Eq_Edited9_Times.
std::string EditRowName(const ::testing::TestParamInfo<EditRow>& info) {
  const EditRow& r = info.param;
  std::string name;
  // An empty before part adds no leading underscore; an empty edit has no characters to name, so
  // it is called Emptied.
  if (*r.before) {
    name += TestName(r.before);
    name += '_';
  }
  if (*r.edit) {
    name += "Edited";
    name += TestName(r.edit);
  } else {
    name += "Emptied";
  }
  name += '_';
  name += TestName(r.after);
  return name;
}

class DisplayEditTest : public CalculatorTest, public ::testing::WithParamInterface<EditRow> {};

// Keys, then the display text replaced as if typed, then more keys, so each row shows how a key
// reads the edited text.
TEST_P(DisplayEditTest, KeysReadTheEditedDisplay) {
  const EditRow& row = GetParam();
  Keys(row.before);
  EditDisplay(QString::fromUtf8(row.edit));
  Keys(row.after);
  EXPECT_EQ(Display(), QString::fromUtf8(row.display));
  EXPECT_EQ(Expression(), QString::fromUtf8(row.expression));
  EXPECT_EQ(State(), row.state);
  EXPECT_TRUE(messages.empty());
}

// A cleared or non-numeric display reads as 0 for =, so 2+3 emptied then = gives 2 + 0 = 2; after
// 5=, an edit to 9 then * reaches state F with 9 shown.
INSTANTIATE_TEST_SUITE_P(
    Edits, DisplayEditTest,
    ::testing::ValuesIn(std::vector<EditRow>{
        {"2+3", "", "*", "", "", 'C'},
        {"2+3", "", "*=", "0", "2 × 0 = 0", 'D'},
        {"2+3", "", "=", "2", "2 + 0 = 2", 'D'},
        {"1+4=2+3", "abc", "=", "2", "2 + 0 = 2", 'D'},
        {"", "1,5", ".", "1,5.", "", 'A'},
        {"", "5.", ".", "5.", "", 'A'},
        {"2+", "127", "3", "3", "", 'C'},        // a finished value: the typed text is dropped
        {"2+", "127", "+", "127", "", 'B'},      // and operators treat the entry as empty
        {"", " -", "+", " -", "", 'B'},          // a sign with a space is no blank entry
        {"", "\uFF0D", "*", "\uFF0D", "", 'B'},  // nor is a full-width one
        {"", "abc", "+1=", "1", "0 + 1 = 1", 'D'},
        {"5+", "", "=", "5", "5 + 0 = 5", 'D'},
        {"5+1", "-", "=", "5", "5 + 0 = 5", 'D'},
        {"5+1", "+", "*", "5", "5 + 0 = 5", 'B'},
        {"5=", "9", "*", "9", "", 'F'},
        {"0+1", "1.23456789012345678", "=", "1.23456789012346",
         "0 + 1.23456789012346 = 1.23456789012346", 'D'},
    }),
    EditRowName);

// A digit key appends at the end of the text, and the caret stays where it was, at 1.
TEST_F(CalculatorTest, DigitsAppendAtTheEndWhateverTheCaret) {
  EditDisplay(QStringLiteral("123"));
  auto* line = static_cast<QLineEdit*>(form->Edit1->Widget());
  line->setCursorPosition(1);
  Keys("4");
  EXPECT_EQ(Display(), QStringLiteral("1234"));
  EXPECT_EQ(line->cursorPosition(), 1);
}

// Unlike a repeated =, the first = takes the full number read from the display.
TEST_F(CalculatorTest, TheDisplayedOperandIsTheNumberRead) {
  Keys("0+1");
  EditDisplay(QStringLiteral("1.23456789012345678"));
  Keys("=");
  EXPECT_EQ(form->Prev(), 1.23456789012345678) << "not its 15-digit text";
}

// Number texts in a locale whose decimal separator is a comma.
class CommaLocaleTest : public CalculatorTest {
 protected:
  // The separator changes before CalculatorTest::SetUp builds the form, so the form is created
  // with the comma setting.
  void SetUp() override {
    saved_ = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    CalculatorTest::SetUp();
  }
  // FormatSettings is shared by every later test, so it is restored after the fixture's own
  // teardown.
  void TearDown() override {
    CalculatorTest::TearDown();
    FormatSettings = saved_;
  }

 private:
  TFormatSettings saved_;
};

// Results show commas, yet the second = still takes 0.5 and gives 1,5 + 0,5 = 2, which a comma
// text would not allow.
TEST_F(CommaLocaleTest, ShowsCommasButRepeatsThroughAPointText) {
  Keys("1+.5=");
  EXPECT_EQ(Display(), QStringLiteral("1,5"));
  EXPECT_EQ(Expression(), QStringLiteral("1 + 0,5 = 1,5"));
  Keys("=");
  EXPECT_EQ(Display(), QStringLiteral("2"));
  EXPECT_EQ(Expression(), QStringLiteral("1,5 + 0,5 = 2"));
  EXPECT_EQ(State(), 'D');
}

// After 1/4 = shows 0,25, the * must take 0.25 and not the comma text, giving 0,25 × 2 = 0,5.
TEST_F(CommaLocaleTest, AnOperatorAfterAResultNeverReadsTheCommaText) {
  Keys("1/4=*2=");
  EXPECT_EQ(Expression(), QStringLiteral("0,25 × 2 = 0,5"));
}

// A keyed point stays a point in the display; the edited text 1,5 then counts as 0, so the sum is
// 0 + 1 = 1.
TEST_F(CommaLocaleTest, KeyedPointsStayPoints) {
  Keys("1.5");
  EXPECT_EQ(Display(), QStringLiteral("1.5"));
  EditDisplay(QStringLiteral("1,5"));
  Keys("+1=");
  EXPECT_EQ(Expression(), QStringLiteral("0 + 1 = 1")) << "a typed comma is no number";
}

}  // namespace
