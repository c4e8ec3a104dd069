/*
 * Converts description values into the typed values that setters take, checking which variant
 * alternative is held and throwing EReadError through InvalidValue when the kind does not match.
 * Event properties go through ReadEvent, which looks the identifier up with the form's
 * TMethodFinder and then checks that the handler found has the requested shape.
 */
#include "framework/description.h"

namespace {

template <class T>
T ReadEvent(const TValue& value, const TMethodFinder& methods) {
  const std::string_view name = ReadIdent(value);
  std::optional<TMethod> method = methods.FindMethod(name);
  if (!method) {
    throw EReadError(
        QStringLiteral("Method %1 not found")
            .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))));
  }
  // A handler that exists under the name but has another shape, such as a close handler named for
  // OnKeyDown, ends in InvalidValue and not in the "not found" error.
  if (T* e = std::get_if<T>(&*method)) return std::move(*e);
  InvalidValue();
}

}  // namespace

void InvalidValue() {
  throw EReadError(QStringLiteral("Invalid property value"));
}

bool ReadBool(const TValue& value) {
  if (const bool* v = std::get_if<bool>(&value)) return *v;
  InvalidValue();
}

int ReadInteger(const TValue& value) {
  if (const int* v = std::get_if<int>(&value)) return *v;
  InvalidValue();
}

float ReadFloat(const TValue& value) {
  // An integer value is accepted too, so 16 and 16.0 both give 16.0f.
  if (const int* v = std::get_if<int>(&value)) return static_cast<float>(*v);
  if (const double* v = std::get_if<double>(&value)) return static_cast<float>(*v);
  InvalidValue();
}

QString ReadString(const TValue& value) {
  if (const QString* v = std::get_if<QString>(&value)) return *v;
  InvalidValue();
}

std::string_view ReadIdent(const TValue& value) {
  if (const TIdent* v = std::get_if<TIdent>(&value)) return v->Name;
  InvalidValue();
}

std::vector<std::string_view> ReadSet(const TValue& value) {
  if (const TIdentSet* v = std::get_if<TIdentSet>(&value)) return v->Items;
  InvalidValue();
}

TNotifyEvent ReadNotifyEvent(const TValue& value, const TMethodFinder& methods) {
  return ReadEvent<TNotifyEvent>(value, methods);
}

TCloseEvent ReadCloseEvent(const TValue& value, const TMethodFinder& methods) {
  return ReadEvent<TCloseEvent>(value, methods);
}

TKeyEvent ReadKeyEvent(const TValue& value, const TMethodFinder& methods) {
  return ReadEvent<TKeyEvent>(value, methods);
}
