#pragma once

#include <QString>

#include "runtime/ini_model.h"
#include "runtime/text_codec.h"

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
  int ReadInteger(const QString& section, const QString& key, int default_value) const {
    return model_.ReadInteger(section, key, default_value);
  }
  // Sets the key in memory: its line is replaced where it is, or appended to the section, and
  // a missing section is appended to the file.
  void WriteInteger(const QString& section, const QString& key, int value) {
    model_.WriteInteger(section, key, value);
  }

  // Writes the whole copy to the file, replacing it in one step so that a failure leaves the
  // previous file whole (where the directory allows it; see ReplaceFile). Throws EFCreateError when
  // the file cannot be written at all and EWriteError when writing fails part-way. A file whose
  // text did not decode, or that holds these bytes already, is left as it is.
  void UpdateFile();

 private:
  QString path_;
  TextEncoding encoding_ = TextEncoding::kNone;
  bool undecodable_ = false;
  TIniModel model_;
};
