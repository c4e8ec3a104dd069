#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// Failures travel as exceptions; the framework's dispatch is the one place that catches them.
class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  // For a message that a byte stream carries otherwise than as its text in UTF-8: with the bytes
  // a C program would write, such as a file's name as its own bytes and the system's reason in
  // the locale's encoding.
  Exception(QString message, QByteArray bytes);

  const QString& Message() const { return message_; }
  // The message for a byte stream: the bytes given with it, else its text in UTF-8 with escaped
  // file-name bytes restored.
  QByteArray MessageBytes() const;
  // The class name the start-up failure report shows: that of the object's own class.
  QString ClassName() const;
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
  std::optional<QByteArray> bytes_;
};

// The name of the class of e, as the source spells it (std::runtime_error, EOverflow).
QString ExceptionClassName(const std::exception& e);

#define CALC_EXCEPTION_CLASS(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  }

CALC_EXCEPTION_CLASS(EMathError, Exception);
CALC_EXCEPTION_CLASS(EStreamError, Exception);
CALC_EXCEPTION_CLASS(EFOpenError, EStreamError);
CALC_EXCEPTION_CLASS(EFCreateError, EStreamError);
CALC_EXCEPTION_CLASS(EWriteError, EStreamError);

// The floating-point errors carry the run-time's own messages.
class EOverflow : public EMathError {
 public:
  EOverflow();
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp();
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide();
};
