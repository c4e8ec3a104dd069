#include "runtime/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include "runtime/exceptions.h"
#include "runtime/strings.h"

namespace {

// Closes the descriptor on every way out, and removes the file it was created for unless the
// write got through.
class Descriptor {
 public:
  explicit Descriptor(int fd, QByteArray unlink_path = {})
      : fd_(fd), unlink_path_(std::move(unlink_path)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
    if (!unlink_path_.isEmpty()) unlink(unlink_path_.constData());
  }

  int get() const { return fd_; }
  // Closes now, reporting the error that close gives.
  int Close() {
    const int rc = close(fd_);
    fd_ = -1;
    return rc;
  }
  void Keep() { unlink_path_.clear(); }

 private:
  int fd_;
  QByteArray unlink_path_;
};

QString FullPath(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void ThrowOpen(const QString& path, int error) {
  throw EFOpenError(
      QStringLiteral("Cannot open file \"%1\". %2").arg(FullPath(path), Reason(error)));
}

[[noreturn]] void ThrowCreate(const QString& path, int error) {
  throw EFCreateError(
      QStringLiteral("Cannot create file \"%1\". %2").arg(FullPath(path), Reason(error)));
}

[[noreturn]] void ThrowWrite(const QString& path, int error) {
  throw EWriteError(
      QStringLiteral("Cannot write file \"%1\". %2").arg(FullPath(path), Reason(error)));
}

// Strict: any malformed, overlong, surrogate, out-of-range or truncated sequence fails the
// whole text, so that such a file is never rewritten with guessed characters.
bool DecodeUtf8(const unsigned char* p, qsizetype n, QString* out) {
  QString text;
  text.reserve(n);
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      text.append(QChar(b));
      ++i;
      continue;
    }
    int length;
    char32_t code;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      code = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      code = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i < length) return false;
    for (int k = 1; k < length; ++k) {
      const unsigned char c = p[i + k];
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (code >= 0x10000) {
      text.append(QChar::highSurrogate(code));
      text.append(QChar::lowSurrogate(code));
    } else {
      text.append(QChar(static_cast<char16_t>(code)));
    }
    i += length;
  }
  *out = std::move(text);
  return true;
}

// Code units are taken as they come, unpaired surrogates included, so that they are written
// back unchanged; an odd last byte is dropped.
QString DecodeUtf16(const unsigned char* p, qsizetype n, bool big_endian) {
  QString text(n / 2, Qt::Uninitialized);
  char16_t* units = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i + 1 < n; i += 2) {
    units[i / 2] = big_endian ? static_cast<char16_t>(p[i] << 8 | p[i + 1])
                              : static_cast<char16_t>(p[i + 1] << 8 | p[i]);
  }
  return text;
}

void AppendUtf16(QByteArray* bytes, const QString& text, bool big_endian) {
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    const char hi = static_cast<char>(unit >> 8);
    const char lo = static_cast<char>(unit & 0xFF);
    bytes->append(big_endian ? hi : lo);
    bytes->append(big_endian ? lo : hi);
  }
}

QStringView Trim(QStringView s) {
  while (!s.isEmpty() && s.front().unicode() <= 0x20) s = s.sliced(1);
  while (!s.isEmpty() && s.back().unicode() <= 0x20) s.chop(1);
  return s;
}

bool SameText(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].toUpper() != b[i].toUpper()) return false;
  }
  return true;
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Leading spaces, one sign, then decimal digits or hexadecimal digits after "$", "x" or "0x",
// up to the end of the text. Stops at the first digit that overflows, so any length is cheap.
bool ParseInt32(QStringView s, int* out) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return false;
  quint32 magnitude = 0;
  if (hex) {
    int significant = 0;
    for (; i < n; ++i) {
      const int digit = HexDigit(s[i]);
      if (digit < 0) return false;
      if (magnitude == 0 && digit == 0) continue;
      if (++significant > 8) return false;
      magnitude = magnitude << 4 | static_cast<quint32>(digit);
    }
  } else {
    const quint32 limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < n; ++i) {
      const char16_t u = s[i].unicode();
      if (u < u'0' || u > u'9') return false;
      const quint64 next = quint64{magnitude} * 10 + (u - u'0');
      if (next > limit) return false;
      magnitude = static_cast<quint32>(next);
    }
  }
  *out = static_cast<int>(negative ? 0u - magnitude : magnitude);
  return true;
}

// Follows symbolic links at the last component, so that the file they point to is the one
// replaced and the links stay. A link to a missing file leads to where that file would be.
QByteArray ResolveLinks(const QString& path) {
  QByteArray current = QFile::encodeName(path);
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (hops == 40) ThrowCreate(path, ELOOP);
    QByteArray target(static_cast<qsizetype>(st.st_size) + 256, '\0');
    const ssize_t length = readlink(current.constData(), target.data(), target.size());
    if (length < 0) ThrowCreate(path, errno);
    target.truncate(length);
    if (!target.startsWith('/')) {
      const qsizetype slash = current.lastIndexOf('/');
      if (slash >= 0) target.prepend(current.left(slash + 1));
    }
    current = target;
  }
}

// Write permission as the file's mode states it: a read-only file or directory stays read-only
// even for a process whose privileges would let it write there anyway.
int WriteDenied(const QByteArray& path, const struct stat& st) {
  if (faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) return errno;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, p, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    left -= written;
  }
  return true;
}

// Writes the new content beside the file and renames it over the file, so that the previous
// content stays whole until the new one is complete on disk.
void ReplaceFile(const QString& path, const QByteArray& content) {
  if (path.isEmpty()) ThrowCreate(path, ENOENT);
  const QByteArray target = ResolveLinks(path);
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray base = target.mid(slash + 1);
  const QByteArray dir = slash < 0    ? QByteArray(".")
                         : slash == 0 ? QByteArray("/")
                                      : target.left(slash);
  if (base.isEmpty()) ThrowCreate(path, EISDIR);

  struct stat old;
  const bool exists = stat(target.constData(), &old) == 0;
  if (!exists && errno != ENOENT) ThrowCreate(path, errno);
  if (exists) {
    if (S_ISDIR(old.st_mode)) ThrowCreate(path, EISDIR);
    if (!S_ISREG(old.st_mode)) ThrowCreate(path, EINVAL);
    if (const int denied = WriteDenied(target, old)) ThrowCreate(path, denied);
  }
  struct stat parent;
  if (stat(dir.constData(), &parent) != 0) ThrowCreate(path, errno);
  if (!S_ISDIR(parent.st_mode)) ThrowCreate(path, ENOTDIR);
  if (const int denied = WriteDenied(dir, parent)) ThrowCreate(path, denied);

  // Created with the mode a new file gets, so the kernel applies the umask and default ACLs.
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // Shortened so that a long file name still leaves room for the suffix.
    temp = dir + '/' + '.' + base.left(200) + '.' + QByteArray::number(getpid()) + '.' +
           QByteArray::number(attempt);
    fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) ThrowCreate(path, errno);
  }
  Descriptor file(fd, temp);
  if (exists) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may give a file away; the new copy is then ours.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) ThrowCreate(path, errno);
  }
  if (!WriteAll(fd, content) || fsync(fd) != 0 || file.Close() != 0) ThrowWrite(path, errno);
  if (rename(temp.constData(), target.constData()) != 0) ThrowCreate(path, errno);
  file.Keep();

  const int dir_fd = open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
}

}  // namespace

TIniFile::TIniFile(const QString& path) : path_(path) {
  if (path.isEmpty()) return;
  const QByteArray native = QFile::encodeName(path);
  struct stat st;
  if (stat(native.constData(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    ThrowOpen(path, errno);
  }
  if (!S_ISREG(st.st_mode)) return;

  // Non-blocking so that a file swapped for a pipe since the check cannot hang the open.
  Descriptor file(open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) ThrowOpen(path, errno);
  if (fstat(file.get(), &st) != 0) ThrowOpen(path, errno);
  if (!S_ISREG(st.st_mode)) return;
  if (flock(file.get(), LOCK_SH | LOCK_NB) != 0) {
    const int error = errno;
    if (error != ENOLCK && error != EOPNOTSUPP && error != ENOSYS && error != EINVAL) {
      ThrowOpen(path, error);
    }
  }

  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowOpen(path, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }

  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  QString text;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    encoding_ = Encoding::kUtf16Le;
    text = DecodeUtf16(p + 2, n - 2, false);
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    encoding_ = Encoding::kUtf16Be;
    text = DecodeUtf16(p + 2, n - 2, true);
  } else {
    encoding_ = Encoding::kUtf8;
    const qsizetype skip = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
    undecodable_ = !DecodeUtf8(p + skip, n - skip, &text);
  }
  Parse(text);
}

void TIniFile::Parse(const QString& text) {
  QStringView rest(text);
  const qsizetype nul = rest.indexOf(QChar(u'\0'));
  if (nul >= 0) rest.truncate(nul);

  qsizetype current = -1;
  while (!rest.isEmpty()) {
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'\r' && rest[end] != u'\n') ++end;
    const QStringView line = Trim(rest.first(end));
    qsizetype next = end;
    if (next < rest.size()) {
      next += rest[next] == u'\r' && next + 1 < rest.size() && rest[next + 1] == u'\n' ? 2 : 1;
    }
    rest = rest.sliced(next);

    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
      sections_.append(Section{Trim(line.sliced(1, line.size() - 2)).toString(), {}});
      current = sections_.size() - 1;
      continue;
    }
    if (current < 0) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
      sections_[current].lines.append(line.toString());
    } else {
      sections_[current].lines.append(Trim(line.first(eq)).toString() + u'=' +
                                      Trim(line.sliced(eq + 1)).toString());
    }
  }
}

qsizetype TIniFile::FindSection(const QString& name) const {
  for (qsizetype i = 0; i < sections_.size(); ++i) {
    if (SameText(sections_[i].name, name)) return i;
  }
  return -1;
}

qsizetype TIniFile::FindKey(const Section& section, const QString& key) {
  for (qsizetype i = 0; i < section.lines.size(); ++i) {
    const QString& line = section.lines[i];
    const qsizetype eq = line.indexOf(u'=');
    if (eq >= 0 && SameText(QStringView(line).first(eq), key)) return i;
  }
  return -1;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int default_value) const {
  const qsizetype s = FindSection(section);
  if (s < 0) return default_value;
  const qsizetype k = FindKey(sections_[s], key);
  if (k < 0) return default_value;
  const QString& line = sections_[s].lines[k];
  QString value = line.sliced(line.indexOf(u'=') + 1);
  if (value.size() > 2 && value[0] == u'0' && (value[1] == u'x' || value[1] == u'X')) {
    value.replace(0, 2, u'$');
  }
  int result;
  return ParseInt32(value, &result) ? result : default_value;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  qsizetype s = FindSection(section);
  if (s < 0) {
    sections_.append(Section{section, {}});
    s = sections_.size() - 1;
  }
  QStringList& lines = sections_[s].lines;
  const QString line = key + u'=' + IntToStr(value);
  const qsizetype k = FindKey(sections_[s], key);
  if (k >= 0) {
    lines[k] = line;
  } else {
    lines.append(line);
  }
}

QByteArray TIniFile::Encode() const {
  QString text;
  for (const Section& section : sections_) {
    text += u'[';
    text += section.name;
    text += u']';
    text += u'\n';
    for (const QString& line : section.lines) {
      text += line;
      text += u'\n';
    }
    text += u'\n';
  }
  QByteArray bytes;
  switch (encoding_) {
    case Encoding::kUtf16Le:
      bytes = QByteArray("\xFF\xFE", 2);
      AppendUtf16(&bytes, text, false);
      break;
    case Encoding::kUtf16Be:
      bytes = QByteArray("\xFE\xFF", 2);
      AppendUtf16(&bytes, text, true);
      break;
    case Encoding::kNone:
    case Encoding::kUtf8:
      bytes = QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
      break;
  }
  return bytes;
}

void TIniFile::UpdateFile() {
  // Rewriting a file that did not decode would lose its content.
  if (undecodable_) return;
  ReplaceFile(path_, Encode());
}
