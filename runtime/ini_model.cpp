/*
 * Parses INI text into sections of normalised lines, looks up and sets integer keys, and renders
 * the sections back as text. Parse does the trimming and normalising once, so FindSection and
 * FindKey only compare names. Both return the first match without regard to case, and ReadInteger
 * and WriteInteger build on them.
 */
#include "runtime/ini_model.h"

#include "runtime/str_to_int.h"
#include "runtime/strings.h"

namespace {

// Strips only code units at or below U+0020 (controls and space), not other Unicode white space.
QStringView Trim(QStringView s) {
  while (!s.isEmpty() && s.front().unicode() <= 0x20) s = s.sliced(1);
  while (!s.isEmpty() && s.back().unicode() <= 0x20) s.chop(1);
  return s;
}

// Compares each code unit after toUpper, so "Key" matches "KEY" but texts of different length
// never match.
bool SameText(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].toUpper() != b[i].toUpper()) return false;
  }
  return true;
}

}  // namespace

TIniModel TIniModel::Parse(QStringView text) {
  TIniModel model;
  QList<Section>& sections = model.sections_;
  QStringView rest = text;
  const qsizetype nul = rest.indexOf(QChar(u'\0'));
  if (nul >= 0) rest.truncate(nul);

  qsizetype current = -1;
  while (!rest.isEmpty()) {
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'\r' && rest[end] != u'\n') ++end;
    const QStringView line = Trim(rest.first(end));
    qsizetype next = end;
    if (next < rest.size()) {
      // CR LF counts as one break, and a lone CR or LF as one; for "a\r\nb", end is 1 and next
      // becomes 3.
      next += rest[next] == u'\r' && next + 1 < rest.size() && rest[next + 1] == u'\n' ? 2 : 1;
    }
    rest = rest.sliced(next);

    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
      // The name is trimmed inside the brackets, so "[ Main ]" gives "Main"; a repeated header
      // adds a second section that FindSection never reaches.
      sections.append(Section{Trim(line.sliced(1, line.size() - 2)).toString(), {}});
      current = sections.size() - 1;
      continue;
    }
    if (current < 0) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
      // A line with no '=' is kept as it is, but FindKey never matches it.
      sections[current].lines.append(line.toString());
    } else {
      // Only the first '=' splits the line: "  a = 1=2 " becomes "a=1=2".
      sections[current].lines.append(Trim(line.first(eq)).toString() + u'=' +
                                     Trim(line.sliced(eq + 1)).toString());
    }
  }
  return model;
}

qsizetype TIniModel::FindSection(const QString& name) const {
  for (qsizetype i = 0; i < sections_.size(); ++i) {
    if (SameText(sections_[i].name, name)) return i;
  }
  return -1;
}

qsizetype TIniModel::FindKey(const Section& section, const QString& key) {
  for (qsizetype i = 0; i < section.lines.size(); ++i) {
    const QString& line = section.lines[i];
    const qsizetype eq = line.indexOf(u'=');
    // The key is the text before the first '=', so a key containing '=' can never be found.
    if (eq >= 0 && SameText(QStringView(line).first(eq), key)) return i;
  }
  return -1;
}

int TIniModel::ReadInteger(const QString& section, const QString& key, int default_value) const {
  const qsizetype s = FindSection(section);
  if (s < 0) return default_value;
  const qsizetype k = FindKey(sections_[s], key);
  if (k < 0) return default_value;
  const QString& line = sections_[s].lines[k];
  const QStringView value = QStringView(line).sliced(line.indexOf(u'=') + 1);
  int result;
  // Whatever TryStrToInt rejects gives default_value.
  return TryStrToInt(value, &result) ? result : default_value;
}

void TIniModel::WriteInteger(const QString& section, const QString& key, int value) {
  qsizetype s = FindSection(section);
  if (s < 0) {
    sections_.append(Section{section, {}});
    s = sections_.size() - 1;
  }
  QStringList& lines = sections_[s].lines;
  const QString line = key + u'=' + IntToStr(value);
  const qsizetype k = FindKey(sections_[s], key);
  if (k >= 0) {
    // Only the first matching line is replaced; later duplicates stay as they were.
    lines[k] = line;
  } else {
    lines.append(line);
  }
}

// Comments and blank lines were dropped by Parse, so they are not written back.
QString TIniModel::Text() const {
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
  return text;
}
