#include "runtime/file_errors.h"

#include <unistd.h>
#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstring>

#include "runtime/exceptions.h"
#include "runtime/file_name_codec.h"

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

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString FullFileName(const QString& path) {
  if (path.isEmpty() || path.startsWith(u'/')) return QDir::cleanPath(path);
  const QByteArray cwd = WorkingDirectory();
  if (cwd.isEmpty()) return QDir::cleanPath(QDir::currentPath() + u'/' + path);
  return QDir::cleanPath(DecodeFileName(cwd) + u'/' + path);
}

void RaiseOpenError(const QString& path, int error) {
  throw EFOpenError(
      QStringLiteral("Cannot open file \"%1\". %2").arg(FullFileName(path), Reason(error)));
}

void RaiseCreateError(const QString& path, int error) {
  throw EFCreateError(
      QStringLiteral("Cannot create file \"%1\". %2").arg(FullFileName(path), Reason(error)));
}

void RaiseWriteError(const QString& path, int error) {
  throw EWriteError(
      QStringLiteral("Cannot write file \"%1\". %2").arg(FullFileName(path), Reason(error)));
}
