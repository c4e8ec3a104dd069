#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The sections and lines of an INI text, as the run-time's INI file class keeps them in memory:
// key lines normalised to trimmed name "=" trimmed value, other lines trimmed, duplicates kept
// in their order. Sections and keys are found without regard to case, the first one wins.
class TIniModel {
 public:
  TIniModel() = default;

  // Lines end at CR, LF or CR LF, and the text at U+0000. Blank lines, comments (";") and lines
  // before the first section header are dropped.
  static TIniModel Parse(QStringView text);

  // The key's value as a 32-bit integer; default_value when the section or the key is missing
  // or the value is not a number.
  int ReadInteger(const QString& section, const QString& key, int default_value) const;
  // Sets the key: its line is replaced where it is, spelled as passed, or appended to the
  // section, and a missing section is appended at the end.
  void WriteInteger(const QString& section, const QString& key, int value);

  // Each section as its header, its lines and one empty line, every line ending in LF.
  QString Text() const;

 private:
  struct Section {
    QString name;
    QStringList lines;
  };

  qsizetype FindSection(const QString& name) const;
  static qsizetype FindKey(const Section& section, const QString& key);

  QList<Section> sections_;
};
