#include "runtime/exceptions.h"

#include <utility>

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

EOverflow::EOverflow() : EMathError(QStringLiteral("浮動小数点数のオーバーフロー")) {}

EInvalidOp::EInvalidOp() : EMathError(QStringLiteral("不正な浮動小数点数演算命令")) {}

EZeroDivide::EZeroDivide() : EMathError(QStringLiteral("浮動小数点数のゼロ除算")) {}
