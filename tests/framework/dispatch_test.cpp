/*
 * Tests how an exception that escapes a handler becomes a message text and gets reported.
 * ExceptionReportText builds the text from a captured exception. It uses the message of the
 * framework's Exception or a std::exception, or a fixed text for anything else, and adds a full
 * stop by the rule traced below. Dispatch runs a handler and reports whatever escapes through the
 * message sink. Nothing gets past it, not even an exception thrown by the sink.
 */
#include "framework/dispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/show_message.h"
#include "runtime/exceptions.h"
#include "tests/support/captured_messages.h"
#include "tests/support/printers.h"

namespace {

std::exception_ptr Make(const QString& message) {
  return std::make_exception_ptr(Exception(message));
}

TEST(ExceptionReportTest, AFullStopFollowsAMessageEndingAboveIt) {
  struct Case {
    QString message, shown;
  };
  // A full stop is added only when the last character's code is above '.' (U+002E). 'c', '/' and
  // U+DC00 get one, while '-', space and '!' lie below and do not; an empty message stays empty.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc."},
      {"abc.", "abc."},
      {"a-", "a-"},   // U+002D lies below "."
      {"a/", "a/."},  // U+002F lies above it
      {"a ", "a "},
      {"a!", "a!"},
      {QStringLiteral("浮動小数点数のオーバーフロー"),
       QStringLiteral("浮動小数点数のオーバーフロー.")},
      {QString(QChar(0xDC00)), QString(QChar(0xDC00)) + u'.'},
  };
  for (const Case& c : cases) EXPECT_EQ(ExceptionReportText(Make(c.message)), c.shown);
}

TEST(ExceptionReportTest, TheRunTimesOwnMessagesAndOtherExceptions) {
  EXPECT_EQ(ExceptionReportText(std::make_exception_ptr(EInvalidOp())),
            QStringLiteral("不正な浮動小数点数演算命令."));
  EXPECT_EQ(ExceptionReportText(std::make_exception_ptr(std::runtime_error("disk"))),
            QStringLiteral("disk."));
  EXPECT_EQ(ExceptionReportText(std::make_exception_ptr(42)), QStringLiteral("Unknown exception."));
}

TEST(DispatchTest, ReportsWhateverEscapesAHandlerAndNothingGoesFurther) {
  CapturedMessages messages;
  Dispatch([] { throw EOverflow(); });
  Dispatch([] { throw std::runtime_error("x"); });
  Dispatch([] { throw 1; });
  Dispatch([] {});
  EXPECT_EQ(messages.texts,
            (std::vector<QString>{QStringLiteral("浮動小数点数のオーバーフロー."),
                                  QStringLiteral("x."), QStringLiteral("Unknown exception.")}));
}

TEST(DispatchTest, AFailingReportStopsThereToo) {
  // The previous sink is put back so later tests report normally.
  const TMessageSink old = SetMessageSink([](const QString&) { throw 1; });
  EXPECT_NO_THROW(Dispatch([] { throw EOverflow(); }));
  SetMessageSink(old);
}

}  // namespace
