/*
 * Checks that GetFormatSettings sets the global FormatSettings.DecimalSeparator from the locale
 * that the environment names. It gives '.' for the C locale and for a locale that cannot be
 * loaded, and for a locale compiled with localedef at run time it decodes a two-byte point into
 * one QChar. The fixture saves FormatSettings and restores it after each test, and ScopedEnv sets
 * LC_ALL and LOCPATH and puts them back, so no test leaves process-wide state behind. The last
 * test also checks that the C library's global locale is unchanged.
 */
#include "runtime/format_settings.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "tests/support/printers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Defined when AddressSanitizer is on, detected through GCC's macro or clang's __has_feature.
#define CALC_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define CALC_HAS_LSAN 1
#endif
#endif

namespace {

// glibc's newlocale leaks the search list that it builds from LOCPATH; not ours to free.
class IgnoreLeaks {
 public:
#ifdef CALC_HAS_LSAN
  // Leak checking stays off for the object's lifetime; without a sanitizer the class is empty and
  // does nothing.
  IgnoreLeaks() {
    __lsan_disable();
  }
  ~IgnoreLeaks() {
    __lsan_enable();
  }
#endif
};

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

class GetFormatSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { FormatSettings = saved_; }

 private:
  // Copied when the fixture is built, before the test body changes anything.
  TFormatSettings saved_ = FormatSettings;
};

TEST_F(GetFormatSettingsTest, TakesThePointOfTheCLocale) {
  const ScopedEnv all("LC_ALL", "C");
  // A sentinel, so that the expectation proves GetFormatSettings wrote the field.
  FormatSettings.DecimalSeparator = u'?';
  GetFormatSettings();
  EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
}

TEST_F(GetFormatSettingsTest, FallsBackToThePointWithoutALocale) {
  const ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
  FormatSettings.DecimalSeparator = u'?';
  GetFormatSettings();
  EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
}

// A locale whose decimal point is U+066B (two bytes in UTF-8), compiled on the spot.
TEST_F(GetFormatSettingsTest, DecodesTheLocalesDecimalPointLeavingTheGlobalLocale) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile source(dir.filePath(QStringLiteral("xx_XX")));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(
      "LC_NUMERIC\ndecimal_point \"<U066B>\"\nthousands_sep \"<U066C>\"\ngrouping 3\n"
      "END LC_NUMERIC\n");
  source.close();
  QProcess localedef;
  localedef.setProcessChannelMode(QProcess::MergedChannels);
  localedef.start(
      QStringLiteral("localedef"),
      {QStringLiteral("-c"), QStringLiteral("-i"), source.fileName(), QStringLiteral("-f"),
       QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("xx_XX.UTF-8"))});
  // The test is skipped rather than failed when localedef is missing, runs longer than 30 s, or
  // produces no LC_NUMERIC file.
  if (!localedef.waitForFinished(30000) ||
      !QFile::exists(dir.filePath(QStringLiteral("xx_XX.UTF-8/LC_NUMERIC")))) {
    GTEST_SKIP() << "localedef cannot build a test locale here";
  }

  // Copied into a std::string because a later setlocale call may overwrite the buffer that the
  // returned pointer refers to.
  const std::string globalBefore = setlocale(LC_ALL, nullptr);
  {
    // Both variables are restored when the block ends, before the expectations run.
    const ScopedEnv path("LOCPATH", dir.path().toLocal8Bit());
    const ScopedEnv all("LC_ALL", "xx_XX.UTF-8");
    [[maybe_unused]] const IgnoreLeaks ignore;
    GetFormatSettings();
  }
  EXPECT_EQ(FormatSettings.DecimalSeparator, QChar(0x066B));
  EXPECT_EQ(setlocale(LC_ALL, nullptr), globalBefore);
}

}  // namespace
