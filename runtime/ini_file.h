#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file held in memory: the constructor loads the whole file, reads and writes touch only
// the copy, and UpdateFile writes the whole copy back. Freeing the object means calling
// UpdateFile and then letting it go; the destructor itself writes nothing, because a failed
// write must reach the caller as an exception.
class TIniFile {
 public:
  // Loads path. A missing path, or one that is not a regular file, gives an empty copy. Throws
  // EFOpenError when an existing file cannot be opened, locked for reading or read.
  explicit TIniFile(const QString& path);

  const QString& FileName() const { return path_; }

  // The key's value as a 32-bit integer; default_value when the section or the key is missing
  // or the value is not a number.
  int ReadInteger(const QString& section, const QString& key, int default_value) const;
  // Sets the key in memory: its line is replaced where it is, or appended to the section, and
  // a missing section is appended to the file.
  void WriteInteger(const QString& section, const QString& key, int value);

  // Writes the whole copy to the file, replacing it in one step so that a failure leaves the
  // previous file whole. Throws EFCreateError when the file cannot be written at all and
  // EWriteError when writing fails part-way. A file whose text did not decode is left as it is.
  void UpdateFile();

 private:
  enum class Encoding { kNone, kUtf8, kUtf16Le, kUtf16Be };

  struct Section {
    QString name;
    QStringList lines;
  };

  void Parse(const QString& text);
  qsizetype FindSection(const QString& name) const;
  static qsizetype FindKey(const Section& section, const QString& key);
  QByteArray Encode() const;

  QString path_;
  Encoding encoding_ = Encoding::kNone;
  bool undecodable_ = false;
  QList<Section> sections_;
};
