#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/events.h"
#include "runtime/exceptions.h"

// A window description: the window's own properties, then its components in creation order,
// each with its parent and its properties, all applied by name.

// An identifier value: an enumeration value or a handler name.
struct TIdent {
  std::string_view Name;
};

// A set of enumeration values.
struct TIdentSet {
  std::vector<std::string_view> Items;
};

using TValue = std::variant<bool, int, double, QString, TIdent, TIdentSet>;

struct TPropertyValue {
  std::string_view Name;
  TValue Value;
};

struct TObjectDescription {
  QString Name;
  std::string_view ClassName;
  QString Parent;  // the form's own name, or an earlier component's
  std::vector<TPropertyValue> Properties;
};

struct TFormDescription {
  QString Name;
  std::string_view ClassName;
  std::vector<TPropertyValue> Properties;
  std::vector<TObjectDescription> Objects;
};

// A description that cannot be applied. The conversions below say what is wrong with a value;
// the reader puts the object's and the property's names in front.
CALC_EXCEPTION_CLASS(EReadError, Exception);

// The handlers that event properties name: the published methods of the form being read.
class TMethodFinder {
 public:
  virtual ~TMethodFinder() = default;
  // The handler with that name, bound to the form; nothing when there is none.
  virtual std::optional<TMethod> FindMethod(std::string_view name) const = 0;
};

// Property values as the classes' setters take them. Each throws EReadError on a value of the
// wrong kind; an event also on a handler that is missing or of another shape.
bool ReadBool(const TValue& value);
int ReadInteger(const TValue& value);
float ReadFloat(const TValue& value);
QString ReadString(const TValue& value);
std::string_view ReadIdent(const TValue& value);
std::vector<std::string_view> ReadSet(const TValue& value);
TNotifyEvent ReadNotifyEvent(const TValue& value, const TMethodFinder& methods);
TCloseEvent ReadCloseEvent(const TValue& value, const TMethodFinder& methods);
TKeyEvent ReadKeyEvent(const TValue& value, const TMethodFinder& methods);
// For a value of the right kind that the property does not take.
[[noreturn]] void InvalidValue();
