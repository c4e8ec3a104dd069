#pragma once

#include <locale.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <string>

// The process's locale for the life of the object. A locale named <source>.<charmap> is built
// from glibc's sources (the package locales) into a folder of this process's own, once, so that
// the tests need no locale that the system lacks; C.UTF-8 is the system's. LANGUAGE is unset
// meanwhile, as it would choose the language of the C library's messages over the locale's.
class TestLocale {
 public:
  explicit TestLocale(const QString& name)
      : before_(setlocale(LC_ALL, nullptr)),
        language_(qgetenv("LANGUAGE")),
        had_language_(qEnvironmentVariableIsSet("LANGUAGE")),
        locpath_(qgetenv("LOCPATH")),
        had_locpath_(qEnvironmentVariableIsSet("LOCPATH")) {
    qunsetenv("LANGUAGE");
    if (name != QStringLiteral("C.UTF-8")) {
      const QString dir = Built(name);
      if (dir.isEmpty()) return;
      qputenv("LOCPATH", QFile::encodeName(dir));
    }
    if (setlocale(LC_ALL, name.toUtf8().constData()) == nullptr) {
      error_ = "setlocale cannot set the locale " + name.toStdString();
    }
  }

  ~TestLocale() {
    Restore("LOCPATH", had_locpath_, locpath_);
    Restore("LANGUAGE", had_language_, language_);
    setlocale(LC_ALL, before_.c_str());
  }

  TestLocale(const TestLocale&) = delete;
  TestLocale& operator=(const TestLocale&) = delete;

  // Empty when the locale is in effect; otherwise why it is not.
  const std::string& Error() const { return error_; }

 private:
  // The folder that holds the built locale, or empty with error_ set.
  QString Built(const QString& name) {
    static QTemporaryDir dir;
    const QString target = dir.filePath(name);
    if (QFile::exists(target + QStringLiteral("/LC_CTYPE"))) return dir.path();
    const QStringList parts = name.split(u'.');
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), parts.value(0),
                                                  QStringLiteral("-f"), parts.value(1), target});
    // localedef warns about some of glibc's own sources, with a status of 1, and builds them.
    if (!dir.isValid() || !localedef.waitForFinished(60000) ||
        !QFile::exists(target + QStringLiteral("/LC_CTYPE"))) {
      error_ = "localedef cannot build the locale " + name.toStdString() +
               " (its sources come with the package locales): " + localedef.readAll().toStdString();
      return {};
    }
    return dir.path();
  }

  static void Restore(const char* variable, bool had, const QByteArray& value) {
    if (had) {
      qputenv(variable, value);
    } else {
      qunsetenv(variable);
    }
  }

  std::string before_;
  QByteArray language_;
  bool had_language_;
  QByteArray locpath_;
  bool had_locpath_;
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
