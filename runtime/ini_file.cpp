/*
 * Loads an INI file whole into a TIniModel and writes it back through ReplaceFile. The constructor
 * checks the path, opens it, checks it again, takes a shared lock and reads to the end. It then
 * decodes the bytes, keeping the detected encoding so that UpdateFile encodes the new text the
 * same way.
 */
#include "runtime/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/file_descriptor.h"
#include "runtime/file_errors.h"
#include "runtime/file_name_codec.h"
#include "runtime/replace_file.h"

TIniFile::TIniFile(const QString& path) : path_(path) {
  if (path.isEmpty()) return;
  const QByteArray native = EncodeFileName(path);
  struct stat st;
  if (stat(native.constData(), &st) != 0) {
    // A missing file, or a path through something that is not a directory, gives an empty copy
    // rather than an error.
    if (errno == ENOENT || errno == ENOTDIR) return;
    RaiseOpenError(path, errno);
  }
  if (!S_ISREG(st.st_mode)) return;

  // Non-blocking so that a file swapped for a pipe since the check cannot hang the open.
  TFileDescriptor file(open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) RaiseOpenError(path, errno);
  // The opened descriptor is checked again, since the path may name another file than the one
  // checked by stat.
  if (fstat(file.get(), &st) != 0) RaiseOpenError(path, errno);
  if (!S_ISREG(st.st_mode)) return;
  // The lock does not wait: a lock held exclusively elsewhere raises EFOpenError, while file
  // systems that support no locking are read without one.
  if (flock(file.get(), LOCK_SH | LOCK_NB) != 0) {
    const int error = errno;
    if (error != ENOLCK && error != EOPNOTSUPP && error != ENOSYS && error != EINVAL) {
      RaiseOpenError(path, error);
    }
  }

  QByteArray bytes;
  // The size only reserves space; the read runs to end of file, so a file that grew since fstat is
  // still read whole.
  bytes.reserve(static_cast<qsizetype>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseOpenError(path, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }

  const DecodedText decoded = DecodeText(bytes);
  encoding_ = decoded.encoding;
  // Remembered so that UpdateFile refuses to overwrite text it could not decode.
  undecodable_ = !decoded.valid;
  model_ = TIniModel::Parse(decoded.text);
}

void TIniFile::UpdateFile() {
  // Rewriting a file that did not decode would lose its content.
  if (undecodable_) return;
  ReplaceFile(path_, EncodeText(model_.Text(), encoding_));
}
