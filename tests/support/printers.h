#pragma once

#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

// Readable failure messages for the Qt types the suites compare.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
  return os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << bytes.toPercentEncoding(" []=-\n").toStdString() << '"';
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
