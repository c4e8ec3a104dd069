#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/description.h"
#include "framework/events.h"
#include "runtime/exceptions.h"

CALC_EXCEPTION_CLASS(EReadError, Exception);

class TComponent;
class TForm;

// What a form class publishes to its description: its handlers by name and its control fields.
class TBinder {
 public:
  virtual ~TBinder() = default;
  // The handler with that name, bound to the form; nothing when there is none.
  virtual std::optional<TMethod> FindMethod(std::string_view name) const = 0;
  // Stores the component in the form's field of that name, if the form has one; throws when
  // the field cannot hold it.
  virtual void BindField(const QString& name, TComponent& component) = 0;
};

// Applies a window description to a newly constructed form: the form's own properties, then
// each component in order (created, named, put in its parent, given its properties, stored in
// its field); then every component, and last the form, is told that loading has ended. An
// unknown class, parent, property, value or handler is an EReadError.
class TReader {
 public:
  explicit TReader(TBinder& binder) : binder_(binder) {}

  void ReadForm(TForm& form, const TFormDescription& description);

  // Property values, for the classes' setters. Each throws EReadError on a value of the wrong
  // kind.
  bool ReadBool(const TValue& value) const;
  int ReadInteger(const TValue& value) const;
  float ReadFloat(const TValue& value) const;
  QString ReadString(const TValue& value) const;
  std::string_view ReadIdent(const TValue& value) const;
  std::vector<std::string_view> ReadSet(const TValue& value) const;
  TNotifyEvent ReadNotifyEvent(const TValue& value) const;
  TCloseEvent ReadCloseEvent(const TValue& value) const;
  TKeyEvent ReadKeyEvent(const TValue& value) const;
  [[noreturn]] void InvalidValue() const;

 private:
  [[noreturn]] void Error(const QString& what) const;
  void ReadProperties(TComponent& component, const std::vector<TPropertyValue>& properties);
  TMethod ReadMethod(const TValue& value) const;

  TBinder& binder_;
  QString object_;
  std::string_view property_;
};
