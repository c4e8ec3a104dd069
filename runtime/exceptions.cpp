/*
 * Builds the exceptions' message forms and names their classes for reports.
 */
#include "runtime/exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "runtime/file_name_codec.h"

// The UTF-8 copy is made once, so what() returns a pointer that lives as long as the exception.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Exception::Exception(QString message, QByteArray bytes)
    : message_(std::move(message)), utf8_(message_.toUtf8()), bytes_(std::move(bytes)) {}

QByteArray Exception::MessageBytes() const {
  // Without stored bytes, escaped file-name bytes in the text go back to their own values.
  return bytes_ ? *bytes_ : EncodeFileName(message_);
}

QString Exception::ClassName() const {
  return ExceptionClassName(*this);
}

QString ExceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A failed demangling, with a nonzero status or a null result, falls back to the mangled name;
  // free ignores null.
  QString result = QString::fromUtf8(status == 0 && name ? name : mangled);
  std::free(name);
  return result;
}

EOverflow::EOverflow() : EMathError(QStringLiteral("浮動小数点数のオーバーフロー")) {}

EInvalidOp::EInvalidOp() : EMathError(QStringLiteral("不正な浮動小数点数演算命令")) {}

EZeroDivide::EZeroDivide() : EMathError(QStringLiteral("浮動小数点数のゼロ除算")) {}
