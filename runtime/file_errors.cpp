#include "runtime/file_errors.h"

#include <unistd.h>
#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstring>

#include "runtime/exceptions.h"
#include "runtime/file_name_codec.h"
#include "runtime/locale_text.h"

namespace {

// The working directory's bytes; empty when it cannot be had (removed, or too deep).
QByteArray WorkingDirectory() {
  QByteArray dir(4096, '\0');
  for (;;) {
    if (getcwd(dir.data(), static_cast<size_t>(dir.size())) != nullptr) {
      dir.truncate(static_cast<qsizetype>(std::strlen(dir.constData())));
      return dir;
    }
    if (errno != ERANGE || dir.size() >= (1 << 20)) return {};
    dir.resize(dir.size() * 2);
  }
}

// The message in two forms: as text, with the system's reason decoded from the locale's
// encoding, and as a C program writes it to a stream, the file's name as its own bytes and the
// reason as the C library gives it.
template <class E>
[[noreturn]] void Raise(const char* verb, const QString& path, int error) {
  const QByteArray reason(std::strerror(error));
  const QString name = FullFileName(path);
  const QByteArray head = QByteArray("Cannot ") + verb + " file \"";
  throw E(QString::fromLatin1(head) + name + QStringLiteral("\". ") + DecodeLocaleText(reason),
          head + EncodeFileName(name) + "\". " + reason);
}

}  // namespace

QString FullFileName(const QString& path) {
  if (path.isEmpty() || path.startsWith(u'/')) return QDir::cleanPath(path);
  const QByteArray cwd = WorkingDirectory();
  if (cwd.isEmpty()) return QDir::cleanPath(QDir::currentPath() + u'/' + path);
  return QDir::cleanPath(DecodeFileName(cwd) + u'/' + path);
}

void RaiseOpenError(const QString& path, int error) {
  Raise<EFOpenError>("open", path, error);
}

void RaiseCreateError(const QString& path, int error) {
  Raise<EFCreateError>("create", path, error);
}

void RaiseWriteError(const QString& path, int error) {
  Raise<EWriteError>("write", path, error);
}
