/*
 * Tests single arithmetic steps of the calculator form, set up through display edits and key
 * presses, for what the expression line, the display, the reported messages and the state letter
 * show afterwards. StepRow holds one table row, and StepTest::Step turns it into left edit,
 * operator key plus '1', right edit, then '='. The table is run by a parameterised test named
 * through StepRowName. Fixed tests then cover repeated failures, unreadable operands, repeated ＝,
 * infinity, subnormals, double rounding and arbitrary display text.
 */
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "tests/support/calculator_fixture.h"

namespace {

// A step set up through the keys and display edits: left operand typed into the display, an
// operator key, a digit to open the entry, the right operand typed in, then ＝.
struct StepRow {
  const char* left;
  char op;
  const char* right;
  // The expression line expected after ＝; empty when the step fails before writing anything.
  const char* expression;
  // The display text expected after ＝; on failure it is the right operand's text.
  const char* display;
  const char* message;  // "" when nothing is reported
};

// Lets gtest print a row as "left op right" in failure output.
void PrintTo(const StepRow& r, std::ostream* os) {
  *os << r.left << ' ' << r.op << ' ' << r.right;
}

// A row by its operands and operator: 1E300_Div_1EMinus10.
std::string StepRowName(const ::testing::TestParamInfo<StepRow>& info) {
  const StepRow& r = info.param;
  // A one-character NUL-terminated string, so the operator goes through TestName like the
  // operands.
  const char op[] = {r.op, '\0'};
  std::string name = TestName(r.left);
  name += '_';
  name += TestName(op);
  name += '_';
  name += TestName(r.right);
  return name;
}

class StepTest : public CalculatorTest, public ::testing::WithParamInterface<StepRow> {
 protected:
  void Step(const StepRow& row) {
    EditDisplay(QString::fromUtf8(row.left));
    // The '1' opens the entry, so the edit that follows is taken as the right operand.
    Keys(std::string(1, row.op) + "1");
    EditDisplay(QString::fromUtf8(row.right));
    Keys("=");
  }
};

TEST_P(StepTest, ShowsTheStepOrReportsItsFailure) {
  const StepRow& row = GetParam();
  Step(row);
  EXPECT_EQ(Expression(), QString::fromUtf8(row.expression));
  EXPECT_EQ(Display(), QString::fromUtf8(row.display));
  // A failing row expects exactly one report, and the state stays at 'C'.
  if (*row.message) {
    EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8(row.message)});
    EXPECT_EQ(State(), 'C') << "the failed ＝ changes no flag";
  } else {
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(State(), 'D');
  }
}

// Each row runs on a fresh fixture. The failing rows expect the expression to stop at "= ", with
// the display keeping the right operand's text.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::ValuesIn(std::vector<StepRow>{
        // Divisions that fail yield 0 without a word.
        {"1E300", '/', "1E-10", "1E300 ÷ 1E-10 = 0", "0", ""},
        {"1E5120", '/', "1E5120", "INF ÷ INF = 0", "0", ""},
        {"5", '/', "0", "5 ÷ 0 = 0", "0", ""},
        // Quiet underflow.
        {"1E-200", '*', "1E-200", "1E-200 × 1E-200 = 0", "0", ""},
        // Infinite operands.
        {"5", '+', "1E5120", "5 + INF = INF", "INF", ""},
        {"1E5120", '/', "0", "INF ÷ 0 = INF", "INF", ""},
        {"5", '/', "1E5120", "5 ÷ INF = 0", "0", ""},
        {"-1E5120", '*', "2", "-INF × 2 = -INF", "-INF", ""},
        // Overflow and invalid operations in ＋ － × end the key with a report.
        {"1E200", '*', "1E200", "1E200 × 1E200 = ", "1E200", "浮動小数点数のオーバーフロー."},
        {"1.5E308", '+', "1.5E308", "1.5E308 + 1.5E308 = ", "1.5E308",
         "浮動小数点数のオーバーフロー."},
        {"-1.5E308", '-', "1.5E308", "-1.5E308 - 1.5E308 = ", "1.5E308",
         "浮動小数点数のオーバーフロー."},
        {"1E5120", '-', "1E5120", "INF - INF = ", "1E5120", "不正な浮動小数点数演算命令."},
        {"1E5120", '+', "-1E5120", "INF + -INF = ", "-1E5120", "不正な浮動小数点数演算命令."},
        {"0", '*', "1E5120", "0 × INF = ", "1E5120", "不正な浮動小数点数演算命令."},
        // A right operand beyond the range fails before anything is written.
        {"5", '+', "1E400", "", "1E400", "浮動小数点数のオーバーフロー."},
    }),
    StepRowName);

TEST_F(CalculatorTest, AFailedStepKeepsAccumulatorAndOperandAndFailsAgain) {
  // 2+3= leaves Prev at 3, then '1' opens an entry before the left operand is edited in.
  Keys("2+3=1");
  EditDisplay(QStringLiteral("1E200"));
  Keys("*1");
  EditDisplay(QStringLiteral("1E200"));
  Keys("=");
  // After the failed ＝, the accumulator holds the left operand 1E200 while Prev still holds 3 from
  // the earlier step.
  EXPECT_EQ(form->Vari(), 1e200);
  EXPECT_EQ(form->Prev(), 3.0);
  // + first retries the pending multiplication, which overflows again, so a second report comes
  // and the operator stays multiply.
  Keys("+");
  EXPECT_EQ(form->Func(), TForm1::kMultiply)
      << "the operator key stops before replacing the operator";
  EXPECT_EQ(State(), 'C');
  EXPECT_EQ(messages, std::vector<QString>(2, Overflow()));
  // A right operand of 2 then lets the same pending × succeed.
  EditDisplay(QStringLiteral("2"));
  Keys("=");
  EXPECT_EQ(Expression(), QStringLiteral("1E200 × 2 = 2E200"));
  EXPECT_EQ(State(), 'D');
}

TEST_F(CalculatorTest, AnUnreadableFirstOperandChangesNothing) {
  // 1E400 cannot be read as a double, so + reports overflow and leaves the state at 'A' and the
  // accumulator at 0.
  EditDisplay(QStringLiteral("1E400"));
  Keys("+");
  EXPECT_EQ(State(), 'A');
  EXPECT_EQ(form->Vari(), 0.0);
  EditDisplay(QString());
  // 309 clicks of Button3 build a long entry through the keys alone; * must fail on it as + did on
  // the edited text.
  for (int i = 0; i < 309; ++i) Click(form->Button3);
  Keys("*");
  EXPECT_EQ(State(), 'A');
  EXPECT_EQ(messages, std::vector<QString>(2, Overflow()));
}

TEST_F(CalculatorTest, RepeatedEqualsOverflowsOnTheTwentiethPress) {
  // Each ＝ repeats × 999999999999999 (about 1E15), so after n presses the accumulator is about
  // 1E15^(n+1). The 19th press gives about 1E300, and the 20th would give about 1E315, past the
  // double range.
  Keys("999999999999999*999999999999999");
  for (int i = 1; i <= 19; ++i) Keys("=");
  EXPECT_TRUE(messages.empty());
  Keys("=");
  EXPECT_EQ(messages, std::vector<QString>{Overflow()});
  EXPECT_EQ(Expression(), QStringLiteral("9.9999999999998E299 × 999999999999999 = "));
  // The display keeps the repeated operand's text, and the state stays 'D' after the failure.
  EXPECT_EQ(Display(), QStringLiteral("999999999999999"));
  EXPECT_EQ(State(), 'D');
}

TEST_F(CalculatorTest, ARepeatOfTheLargestOperandOverflowsInItsText) {
  Keys("0+1");
  // 0 + DBL_MAX stores DBL_MAX in both the accumulator and Prev.
  EditDisplay(QStringLiteral("1.7976931348623157E308"));
  Keys("=");
  EXPECT_EQ(form->Prev(), DBL_MAX);
  const QString expression = Expression();
  Keys("=");
  EXPECT_EQ(messages, std::vector<QString>{Overflow()});
  // The display shows DBL_MAX rounded to 15 significant digits, 1.79769313486232E308, which is
  // above DBL_MAX. The repeat overflows while Prev and the expression line stay as they were.
  EXPECT_EQ(Display(), QStringLiteral("1.79769313486232E308"));
  EXPECT_EQ(Expression(), expression);
  EXPECT_EQ(form->Prev(), DBL_MAX);
}

TEST_F(CalculatorTest, InfinityIsStoredWithoutAnError) {
  Keys("5+1");
  // Here the out-of-range text is read as infinity with no report, and 5 + INF stores infinity.
  EditDisplay(QStringLiteral("1E5120"));
  Keys("=");
  EXPECT_EQ(form->Vari(), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(messages.empty());
}

TEST_F(CalculatorTest, UnderflowStoresTheSubnormal) {
  EditDisplay(QStringLiteral("1E-300"));
  Keys("/1");
  EditDisplay(QStringLiteral("1E10"));
  // 1E-300 / 1E10 = 1E-310, below the smallest normal double (about 2.2E-308), so it is kept as a
  // subnormal rather than flushed to zero.
  Keys("=");
  EXPECT_EQ(form->Vari(), 1e-310);
  EXPECT_TRUE(messages.empty());
}

TEST_F(CalculatorTest, TwoRoundingsNotOne) {
  // 2^64 + 2049 rounds to 2^64 + 2048 in Extended, a tie that goes down to 2^64 in Double;
  // a single rounding would give 2^64 + 4096.
  EditDisplay(QStringLiteral("18446744073709551616"));
  Keys("+1");
  EditDisplay(QStringLiteral("2049"));
  Keys("=");
  // std::ldexp(1.0, 64) gives 2^64 exactly.
  EXPECT_EQ(form->Vari(), std::ldexp(1.0, 64));
}

// Whatever the display is edited to, no key crashes, only the two reports come, the state
// keeps its invariants and the keys go on working.
TEST_F(CalculatorTest, AnyDisplayTextIsSurvived) {
  // The texts cover long digit and letter runs, control characters with NUL, out-of-range
  // infinities, unpaired surrogates, a huge exponent, full-width digits, and digits just above
  // DBL_MAX's printed form.
  const QString texts[] = {
      QString(10000, u'9'),
      QString(10000, u'x'),
      QStringLiteral("abc"),
      QStringLiteral("\t\n\r") + QChar(0) + QChar(0x7F),
      QStringLiteral("1E5120"),
      QStringLiteral("-1E5120"),
      QString(QChar(0xD800)),
      QStringLiteral("1") + QChar(0xDFFF) + QStringLiteral("2"),
      QStringLiteral("1E99999999999999999999"),
      QStringLiteral("\uFF11\uFF12"),
      QStringLiteral("1.7976931348623159E308"),
  };
  for (const QString& text : texts) {
    for (const char* keys : {"+", "-", "*", "/", "=", "1+", "2*", "3="}) {
      // Each text and key sequence gets a fresh form; the leading ＝ runs on the empty start state
      // before the first edit.
      Reopen();
      Keys("=");
      EditDisplay(text);
      Keys(keys);
      EditDisplay(text);
      // Each operator followed by ＝ in turn, so every operation meets whatever the edits left
      // behind.
      Keys("+=*=/=-=");
      EXPECT_TRUE(InvariantsHold()) << keys;
      for (const QString& m : messages) {
        EXPECT_TRUE(m == Overflow() || m == InvalidOp()) << m;
      }
      // ＝ then 7 must still end the display in 7, showing the keys keep working after any failure.
      Keys("=7");
      EXPECT_TRUE(Display().endsWith(u'7'));
    }
  }
}

}  // namespace
