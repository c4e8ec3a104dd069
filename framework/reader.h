#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "framework/description.h"

class TComponent;
class TForm;

// What a form class publishes to its description: its handlers by name and its control fields.
class TBinder : public TMethodFinder {
 public:
  // Stores the component in the form's field of that name, if the form has one; throws when
  // the field cannot hold it.
  virtual void BindField(const QString& name, TComponent& component) = 0;
};

// Applies a window description to a newly constructed form: the form's own properties, then
// each component in order (created, named, put in its parent, given its properties, stored in
// its field); then every component, and last the form, is told that loading has ended. An
// unknown class, parent, property, value or handler is an EReadError that names the object and
// the property.
class TReader {
 public:
  explicit TReader(TBinder& binder) : binder_(binder) {}

  void ReadForm(TForm& form, const TFormDescription& description);

 private:
  [[noreturn]] void Error(const QString& what) const;
  void ReadProperties(TComponent& component, const std::vector<TPropertyValue>& properties);

  TBinder& binder_;
  QString object_;
  std::string_view property_;
};
