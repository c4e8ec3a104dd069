#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Failures travel as exceptions; the framework's dispatch is the one place that catches them.
class Exception : public std::exception {
 public:
  explicit Exception(QString message);

  const QString& Message() const { return message_; }
  // The class name the start-up failure report shows.
  virtual QString ClassName() const { return QStringLiteral("Exception"); }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

#define CALC_EXCEPTION_CLASS(Name, Base)                                 \
  class Name : public Base {                                             \
   public:                                                               \
    using Base::Base;                                                    \
    QString ClassName() const override { return QStringLiteral(#Name); } \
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
  QString ClassName() const override { return QStringLiteral("EOverflow"); }
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp();
  QString ClassName() const override { return QStringLiteral("EInvalidOp"); }
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide();
  QString ClassName() const override { return QStringLiteral("EZeroDivide"); }
};
