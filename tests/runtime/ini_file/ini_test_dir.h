#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QString>

#include "tests/support/raw_files.h"

// A fresh directory per test, with byte-level helpers for the files in it.
class IniTestDir : public ::testing::Test {
 protected:
  void SetUp() override;

  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }
  static QByteArray ReadBytes(const QString& path);
  static void WriteBytes(const QString& path, const QByteArray& bytes);
  static void MakeDir(const QString& path);
  static void SetMode(const QString& path, unsigned mode);
  static unsigned Mode(const QString& path);

  // The path of name below directories made for it, length bytes in all, so that a path near
  // the system's limit can be had in a directory of any depth.
  QString DeepPath(const QString& name, qsizetype length) const;

  // Every entry below the directory, hidden ones included: files map to their bytes,
  // directories to "<dir>", symbolic links to "-> target".
  QMap<QString, QByteArray> Snapshot() const;

 private:
  ScratchDir dir_;
};
