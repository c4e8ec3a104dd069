#include <gtest/gtest.h>

#include <unistd.h>
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "runtime/exceptions.h"
#include "runtime/file_errors.h"
#include "runtime/file_name_codec.h"
#include "runtime/locale_text.h"
#include "tests/support/child_bytes.h"
#include "tests/support/printers.h"
#include "tests/support/raw_files.h"
#include "tests/support/test_locale.h"

namespace {

// FullFileName of path in a child process whose working directory is dir, removed first when
// asked: the name's bytes, or what went wrong.
QByteArray FullNameInChild(const QByteArray& dir, bool removed, const QString& path) {
  ChildBytes got = FromChild([&] {
    if (chdir(dir.constData()) != 0 || (removed && rmdir(dir.constData()) != 0)) {
      return QByteArray("(cannot enter or remove the working directory)");
    }
    return EncodeFileName(FullFileName(path));
  });
  if (!got.ok) got.bytes += " (the child failed)";
  return got.bytes;
}

// "@" in a path stands for the scratch directory as the system names it. In it, top/link leads
// to real/sub, so that top/link/.. is real, and top holds a calc.ini of its own besides.
struct FullName {
  const char* name;
  const char* cwd;  // below the scratch directory
  bool removed;     // the working directory is gone when the name is asked for
  const char* path;
  const char* full;
  const char* reaches;  // the file the system finds at the full name, if one is looked for
};

TEST(FullFileNameTest, LeadsWhereTheSystemWent) {
  const ScratchDir scratch;
  ASSERT_TRUE(scratch.isValid());
  char real[PATH_MAX];
  ASSERT_NE(realpath(QFile::encodeName(scratch.path()).constData(), real), nullptr);
  const QByteArray root(real);
  for (const char* dir : {"/real", "/real/sub", "/top", "/gone"}) {
    ASSERT_EQ(mkdir((root + dir).constData(), 0755), 0) << dir;
  }
  ASSERT_EQ(symlink("../real/sub", (root + "/top/link").constData()), 0);
  for (const char* file : {"/real/calc.ini", "/top/calc.ini"}) {
    QFile f(QFile::decodeName(root + file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file;
  }

  const FullName cases[] = {
      {"DotDotAfterASymbolicLink", "/top", false, "link/../calc.ini", "@/top/link/../calc.ini",
       "/real/calc.ini"},
      {"DotsAndRepeatedSlashesTidied", "/top", false, "./a//b/./calc.ini", "@/top/a/b/calc.ini",
       nullptr},
      {"AbsoluteKeepsDotDot", "/", false, "@//top/./link/../calc.ini", "@/top/link/../calc.ini",
       "/real/calc.ini"},
      {"RemovedWorkingDirectoryAsGiven", "/gone", true, "./calc.ini", "./calc.ini", nullptr},
  };
  for (const FullName& c : cases) {
    const QByteArray full = FullNameInChild(root + c.cwd, c.removed,
                                            DecodeFileName(QByteArray(c.path).replace('@', root)));
    EXPECT_EQ(full.toStdString(), QByteArray(c.full).replace('@', root).toStdString()) << c.name;
    if (c.reaches != nullptr) {
      EXPECT_EQ(Identify(full), Identify(root + c.reaches)) << c.name;
      EXPECT_NE(Identify(full), FileIdentity{}) << c.name;
    }
  }
}

class FileErrorTextTest : public ::testing::TestWithParam<PermissionDenied> {};

// Names as the system has them, and how they read in a locale: each locale's own text, of which
// some bytes look like UTF-8 outside UTF-8 (CA B8 in EUC-JP, DE A3 in KOI8-R), and bytes that
// are not text in every encoding (FF is text in KOI8-R only, D0 D2 in EUC-JP and KOI8-R only).
const struct {
  const char* locale;
  QByteArray bytes;
  QString text;
} kNames[] = {
    {"C.UTF-8", "/nowhere/\xE6\x96\x87\xE6\x9B\xB8/calc.ini",
     QStringLiteral("/nowhere/文書/calc.ini")},
    {"C.UTF-8", "/nowhere/d\xFF/\xD0\xD2.ini", QStringLiteral("/nowhere/d\uFFFD/\uFFFD\uFFFD.ini")},
    {"ja_JP.EUC-JP", "/nowhere/\xCA\xB8\xBD\xF1/calc.ini",
     QStringLiteral("/nowhere/文書/calc.ini")},
    {"ja_JP.EUC-JP", "/nowhere/d\xFF/\xD0\xD2.ini", QStringLiteral("/nowhere/d\uFFFD/侑.ini")},
    {"ru_RU.KOI8-R", "/nowhere/\xD3\xDE\xA3\xD4/calc.ini",
     QStringLiteral("/nowhere/счёт/calc.ini")},
    {"ru_RU.KOI8-R", "/nowhere/d\xFF/\xD0\xD2.ini", QStringLiteral("/nowhere/dЪ/пр.ini")},
};

// The message shows the file's name and the system's reason as text in the locale's encoding;
// its bytes are those a C program writes: the name's own, whether or not they are text, and the
// reason as the C library gives it in the locale's encoding.
TEST_P(FileErrorTextTest, TheNameAndReasonReadInTheLocaleAndTheBytesAreTheSystems) {
  const PermissionDenied& c = GetParam();
  const TestLocale locale(QString::fromLatin1(c.locale));
  ASSERT_EQ(locale.Error(), "");
  ASSERT_EQ(QByteArray(std::strerror(EACCES)), c.bytes)
      << "glibc's translations come with the package libc-l10n";

  for (const auto& n : kNames) {
    if (std::strcmp(n.locale, c.locale) != 0) continue;
    const QString path = DecodeFileName(n.bytes);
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
        EXPECT_EQ(e.Message(), "Cannot " + r.verb + " file \"" + n.text + "\". " + c.reason)
            << n.text;
        EXPECT_EQ(e.MessageBytes(),
                  "Cannot " + r.verb.toLatin1() + " file \"" + n.bytes + "\". " + c.bytes);
      }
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
      // ASCII, which gives the other bytes no meaning: they read as UTF-8.
      {"C", "\xE3\x81\x82x\xFFy\xE3", QStringLiteral("あx\uFFFDy\uFFFD")},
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
