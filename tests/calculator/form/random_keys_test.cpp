/*
 * Drives the calculator form with long runs of key clicks drawn from a seeded Mersenne Twister, so
 * each run replays the same sequence. RandomText mixes fixed edge-case strings with random strings
 * over a small alphabet, and RandomKey picks one of the sixteen keypad buttons. The first test
 * also edits the display before about one key in ten. After each click the fixture's
 * InvariantsHold must pass, and the reports gathered in messages are checked once the run ends.
 */
#include <random>

#include "tests/support/calculator_fixture.h"

namespace {

// Long seeded runs of random keys, some with random edits of the display in between.
class RandomKeysTest : public CalculatorTest {
 protected:
  QString RandomText(std::mt19937& rng) {
    static const QString kFixed[] = {
        "",
        "+",
        "-",
        ".",
        "1E5120",
        "-1E5120",
        "1E400",
        "abc",
        "1,5",
        " 1",
        "1E-400",
        "0",
        "1.7976931348623157E308",
        "\uFF15",
        "4.9E-324",
    };
    std::uniform_int_distribution<int> pick(0, 2);
    // One draw in three (the 0 of 0..2) returns a fixed text; the other two build a random string.
    if (pick(rng) == 0) {
      return kFixed[std::uniform_int_distribution<std::size_t>(0, std::size(kFixed) - 1)(rng)];
    }
    // The alphabet ends in a lone high surrogate, so generated strings can hold an unpaired
    // surrogate anywhere.
    static const QString kChars = QStringLiteral("0123456789.+-Ee ,x\u00D7") + QChar(0xD800);
    QString s;
    // Length is drawn from 0..25 inclusive, so an empty display text is possible here too.
    const int n = std::uniform_int_distribution<int>(0, 25)(rng);
    for (int i = 0; i < n; ++i) {
      s += kChars[std::uniform_int_distribution<qsizetype>(0, kChars.size() - 1)(rng)];
    }
    return s;
  }

  TButton* RandomKey(std::mt19937& rng) {
    TButton* keys[] = {form->Button1,  form->Button2,  form->Button3,  form->Button4,
                       form->Button5,  form->Button6,  form->Button7,  form->Button8,
                       form->Button9,  form->Button10, form->Button11, form->Button12,
                       form->Button13, form->Button14, form->Button15, form->Button16};
    // The range 0..15 covers each of the sixteen entries of keys.
    return keys[std::uniform_int_distribution<int>(0, 15)(rng)];
  }
};

TEST_F(RandomKeysTest, InvariantsHoldAfterEveryKeyAndOnlyArithmeticErrorsAreReported) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < 4000; ++i) {
    // Roughly one iteration in ten edits the display before the click.
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) EditDisplay(RandomText(rng));
    Click(RandomKey(rng));
    ASSERT_TRUE(InvariantsHold()) << "after key " << i;
  }
  // A non-empty list shows the seeded run really reaches failing steps, so the check on each
  // message below is not vacuous.
  EXPECT_FALSE(messages.empty()) << "the run should meet failing steps";
  for (const QString& m : messages) {
    EXPECT_TRUE(m == Overflow() || m == InvalidOp()) << m;
  }
}

TEST_F(RandomKeysTest, WithTheKeysAloneTheHeldEntryIsNeverBlank) {
  std::mt19937 rng(7);
  for (int i = 0; i < 4000; ++i) {
    const QString expression = Expression();
    const double vari = form->Vari();
    TButton* key = RandomKey(rng);
    Click(key);
    ASSERT_TRUE(InvariantsHold()) << "after key " << i;
    // While Flg1 is set, the display must hold more than an empty text or a lone sign.
    if (form->Flg1()) {
      ASSERT_FALSE(Display().isEmpty() || Display() == u"-" || Display() == u"+") << i;
    }
    // Only the operator keys and ＝ can change the expression or the accumulator.
    if (key->Text().size() == 1 && (key->Text()[0].isDigit() || key->Text() == u".")) {
      ASSERT_EQ(Expression(), expression);
      ASSERT_EQ(form->Vari(), vari);
    }
  }
  // With no display edits, overflow is the only report the keys alone may produce.
  for (const QString& m : messages) EXPECT_EQ(m, Overflow());
}

}  // namespace
