#include "runtime/file_errors.h"

#include <unistd.h>
#include <QByteArray>
#include <QStringList>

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

// The path without "." components and repeated slashes, which never change where it leads.
// ".." stays: after a symbolic link it leads to the parent of the link's target, which only the
// system knows.
QString Tidy(const QString& path) {
  QStringList kept;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part != u".") kept.append(part);
  }
  const QString joined = kept.join(u'/');
  return path.startsWith(u'/') ? u'/' + joined : joined;
}

// The message in two forms: as text, with the file's name and the system's reason decoded from
// the locale's encoding, and as a C program writes it to a stream, the file's name as its own
// bytes and the reason as the C library gives it. The text is decoded from the name's bytes, as
// a name's bytes in another encoding may partly look like UTF-8.
template <class E>
[[noreturn]] void Raise(const char* verb, const QString& path, int error) {
  const QByteArray reason(std::strerror(error));
  const QByteArray name = EncodeFileName(FullFileName(path));
  const QByteArray head = QByteArray("Cannot ") + verb + " file \"";
  throw E(QString::fromLatin1(head) + DecodeLocaleText(name) + QStringLiteral("\". ") +
              DecodeLocaleText(reason),
          head + name + "\". " + reason);
}

}  // namespace

QString FullFileName(const QString& path) {
  if (path.isEmpty() || path.startsWith(u'/')) return Tidy(path);
  const QByteArray cwd = WorkingDirectory();
  // A working directory without a name is known to the process alone: the path as it was used
  // is the only one that names the file.
  if (cwd.isEmpty()) return path;
  return Tidy(DecodeFileName(cwd) + u'/' + path);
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
