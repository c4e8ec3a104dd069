#pragma once

#include <QString>
#include <string_view>
#include <variant>
#include <vector>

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
