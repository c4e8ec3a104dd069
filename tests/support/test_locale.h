#pragma once

#include <locale.h>

#include <QByteArray>
#include <QString>
#include <ostream>
#include <string>

// The process's locale for the life of the object: C.UTF-8, or one of the locales of other
// encodings that the test command generates. LANGUAGE is unset meanwhile, as it would choose the
// language of the C library's messages over the locale's.
class TestLocale {
 public:
  explicit TestLocale(const QString& name)
      : before_(setlocale(LC_ALL, nullptr)),
        language_(qgetenv("LANGUAGE")),
        had_language_(qEnvironmentVariableIsSet("LANGUAGE")) {
    qunsetenv("LANGUAGE");
    if (setlocale(LC_ALL, name.toUtf8().constData()) == nullptr) {
      error_ =
          "the system has no locale " + name.toStdString() + " (scripts/deps.sh test generates it)";
    }
  }

  ~TestLocale() {
    if (had_language_) {
      qputenv("LANGUAGE", language_);
    } else {
      qunsetenv("LANGUAGE");
    }
    setlocale(LC_ALL, before_.c_str());
  }

  TestLocale(const TestLocale&) = delete;
  TestLocale& operator=(const TestLocale&) = delete;

  // Empty when the locale is in effect; otherwise why it is not.
  const std::string& Error() const { return error_; }

 private:
  std::string before_;
  QByteArray language_;
  bool had_language_;
  std::string error_;
};

// glibc's reason for EACCES in the locales that the file-error tests run in: the text, and its
// bytes in the locale's encoding. Its translations come with the package libc-l10n.
struct PermissionDenied {
  const char* locale;
  QString reason;
  QByteArray bytes;
};

inline void PrintTo(const PermissionDenied& c, std::ostream* os) {
  *os << c.locale;
}

inline const PermissionDenied kPermissionDenied[] = {
    {"C.UTF-8", QStringLiteral("Permission denied"), "Permission denied"},
    {"ja_JP.EUC-JP", QStringLiteral("許可がありません"),
     "\xB5\xF6\xB2\xC4\xA4\xAC\xA4\xA2\xA4\xEA\xA4\xDE\xA4\xBB\xA4\xF3"},
    {"ru_RU.KOI8-R", QStringLiteral("Отказано в доступе"),
     "\xEF\xD4\xCB\xC1\xDA\xC1\xCE\xCF \xD7 \xC4\xCF\xD3\xD4\xD5\xD0\xC5"},
};
