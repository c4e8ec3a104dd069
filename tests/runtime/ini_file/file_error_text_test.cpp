#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstring>
#include <functional>

#include "runtime/exceptions.h"
#include "runtime/file_errors.h"
#include "runtime/file_name_codec.h"
#include "runtime/locale_text.h"
#include "tests/support/printers.h"
#include "tests/support/test_locale.h"

namespace {

class FileErrorTextTest : public ::testing::TestWithParam<PermissionDenied> {};

// The message shows the system's reason as text whatever the locale's encoding; its bytes are
// those a C program writes: the name's own, whether or not they are text, and the reason as the
// C library gives it in the locale's encoding.
TEST_P(FileErrorTextTest, TheReasonReadsInTheLocaleAndTheBytesAreTheSystems) {
  const PermissionDenied& c = GetParam();
  const TestLocale locale(QString::fromLatin1(c.locale));
  ASSERT_EQ(locale.Error(), "");
  ASSERT_EQ(QByteArray(std::strerror(EACCES)), c.bytes)
      << "glibc's translations come with the package libc-l10n";

  // D0 D2 is UTF-8 and KOI8-R text alike; FF is text in KOI8-R only.
  const QByteArray name = "/nowhere/d\xFF/\xD0\xD2.ini";
  const QString path = DecodeFileName(name);
  const struct {
    QString verb;
    std::function<void()> raise;
  } raises[] = {
      {QStringLiteral("open"), [&] { RaiseOpenError(path, EACCES); }},
      {QStringLiteral("create"), [&] { RaiseCreateError(path, EACCES); }},
      {QStringLiteral("write"), [&] { RaiseWriteError(path, EACCES); }},
  };
  for (const auto& r : raises) {
    try {
      r.raise();
      ADD_FAILURE() << "no exception from " << r.verb;
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Message(), "Cannot " + r.verb + " file \"" + path + "\". " + c.reason);
      EXPECT_EQ(e.MessageBytes(),
                "Cannot " + r.verb.toLatin1() + " file \"" + name + "\". " + c.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FileErrorTextTest, ::testing::ValuesIn(kPermissionDenied), [](const auto& info) {
      return QString::fromLatin1(info.param.locale).remove(u'.').remove(u'-').toStdString();
    });

// Bytes that are not text in the encoding, or a sequence cut short, read as U+FFFD and the
// decoding goes on past them.
TEST(DecodeLocaleTextTest, ReplacesWhatIsNotTextInTheLocalesEncoding) {
  const struct {
    const char* locale;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"C.UTF-8", "\xE3\x81\x82x\xFFy\xE3", QStringLiteral("あx\uFFFDy\uFFFD")},
      {"ja_JP.EUC-JP", "\xA4\xA2x\xFFy\xA4", QStringLiteral("あx\uFFFDy\uFFFD")},
      {"ru_RU.KOI8-R", "\xC1\xC2", QStringLiteral("аб")},
  };
  for (const auto& c : cases) {
    const TestLocale locale(QString::fromLatin1(c.locale));
    ASSERT_EQ(locale.Error(), "");
    EXPECT_EQ(DecodeLocaleText(c.bytes), c.text) << c.locale;
  }
}

}  // namespace
