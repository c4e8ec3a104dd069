#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

// Readable failure messages for the Qt types the suites compare. Every test file that compares
// one includes this: without it gtest prints a QString, in a container too, as the bytes of each
// QChar, and two files of one suite that print a type differently break the one-definition rule.

// A UTF-16 code unit as four upper-case hexadecimal digits.
inline std::string CodeUnitText(char16_t c) {
  return QString::number(c, 16).rightJustified(4, u'0').toUpper().toStdString();
}

// The text in quotes, with what would not show as itself escaped: a control character, a lone
// surrogate, the quote and the backslash.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"';
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      *os << s.mid(i++, 2).toStdString();
    } else if (c == u'"' || c == u'\\') {
      *os << '\\' << static_cast<char>(c);
    } else if (c == u'\n') {
      *os << "\\n";
    } else if (c == u'\t') {
      *os << "\\t";
    } else if (c < 0x20 || c == 0x7F || QChar::isSurrogate(c)) {
      *os << "\\u" << CodeUnitText(c);
    } else {
      *os << QString(QChar(c)).toStdString();
    }
  }
  *os << '"';
}
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
  PrintTo(s, &os);
  return os;
}
inline void PrintTo(QChar c, std::ostream* os) {
  *os << "U+" << CodeUnitText(c.unicode()) << ' ';
  PrintTo(QString(c), os);
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << bytes.toPercentEncoding(" []=-\n").toStdString() << '"';
}
// Each key with its value; gtest alone would print the values only.
template <typename Key, typename Value>
void PrintTo(const QMap<Key, Value>& map, std::ostream* os) {
  *os << '{';
  for (auto i = map.cbegin(); i != map.cend(); ++i) {
    *os << (i == map.cbegin() ? " " : ", ") << ::testing::PrintToString(i.key()) << ": "
        << ::testing::PrintToString(i.value());
  }
  *os << " }";
}
inline std::ostream& operator<<(std::ostream& os, const QRect& r) {
  return os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline std::ostream& operator<<(std::ostream& os, const QRectF& r) {
  return os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline std::ostream& operator<<(std::ostream& os, const QSize& s) {
  return os << s.width() << "x" << s.height();
}

// A Double with every digit that tells it from its neighbours.
inline std::string DoubleText(double value) {
  std::ostringstream os;
  os << std::setprecision(17) << value;
  return os.str();
}
