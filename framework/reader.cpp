#include "framework/reader.h"

#include "framework/button.h"
#include "framework/edit.h"
#include "framework/form.h"
#include "framework/grid_layout.h"
#include "framework/label.h"
#include "framework/panel.h"

namespace {

// The classes a description may name; the new control belongs to its owner.
TControl* CreateControl(std::string_view className, TComponent* owner) {
  if (className == "TPanel") return new TPanel(owner);
  if (className == "TLabel") return new TLabel(owner);
  if (className == "TEdit") return new TEdit(owner);
  if (className == "TButton") return new TButton(owner);
  if (className == "TGridLayout") return new TGridLayout(owner);
  return nullptr;
}

QString Latin1(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

void TReader::ReadForm(TForm& form, const TFormDescription& description) {
  form.SetLoading(true);
  object_ = description.Name;
  form.SetName(description.Name);
  ReadProperties(form, description.Properties);

  for (const TObjectDescription& d : description.Objects) {
    object_ = d.Name;
    property_ = {};
    TControl* created = CreateControl(d.ClassName, &form);
    if (!created) Error(QStringLiteral("Class %1 not found").arg(Latin1(d.ClassName)));
    TControl& control = *created;
    control.SetLoading(true);
    control.SetName(d.Name);
    TContainer* parent = nullptr;
    if (d.Parent.compare(form.Name(), Qt::CaseInsensitive) == 0) {
      parent = &form;
    } else {
      parent = dynamic_cast<TContainer*>(form.FindComponent(d.Parent));
    }
    if (!parent || parent == &control) {
      Error(QStringLiteral("Parent %1 not found").arg(d.Parent));
    }
    control.SetParent(parent);
    ReadProperties(control, d.Properties);
    binder_.BindField(d.Name, control);
  }

  for (TComponent* c : form.Components()) {
    c->SetLoading(false);
    c->Loaded();
  }
  form.SetLoading(false);
  form.Loaded();
}

void TReader::ReadProperties(TComponent& component, const std::vector<TPropertyValue>& properties) {
  for (const TPropertyValue& p : properties) {
    property_ = p.Name;
    if (!component.SetProperty(p.Name, p.Value, *this)) {
      Error(QStringLiteral("Property %1 does not exist").arg(Latin1(p.Name)));
    }
  }
  property_ = {};
}

void TReader::Error(const QString& what) const {
  QString where = object_;
  if (!property_.empty()) where += u'.' + Latin1(property_);
  throw EReadError(QStringLiteral("Error reading %1: %2").arg(where, what));
}

void TReader::InvalidValue() const {
  Error(QStringLiteral("Invalid property value"));
}

bool TReader::ReadBool(const TValue& value) const {
  if (const bool* v = std::get_if<bool>(&value)) return *v;
  InvalidValue();
}

int TReader::ReadInteger(const TValue& value) const {
  if (const int* v = std::get_if<int>(&value)) return *v;
  InvalidValue();
}

float TReader::ReadFloat(const TValue& value) const {
  if (const int* v = std::get_if<int>(&value)) return static_cast<float>(*v);
  if (const double* v = std::get_if<double>(&value)) return static_cast<float>(*v);
  InvalidValue();
}

QString TReader::ReadString(const TValue& value) const {
  if (const QString* v = std::get_if<QString>(&value)) return *v;
  InvalidValue();
}

std::string_view TReader::ReadIdent(const TValue& value) const {
  if (const TIdent* v = std::get_if<TIdent>(&value)) return v->Name;
  InvalidValue();
}

std::vector<std::string_view> TReader::ReadSet(const TValue& value) const {
  if (const TIdentSet* v = std::get_if<TIdentSet>(&value)) return v->Items;
  InvalidValue();
}

TMethod TReader::ReadMethod(const TValue& value) const {
  const std::string_view name = ReadIdent(value);
  std::optional<TMethod> method = binder_.FindMethod(name);
  if (!method) Error(QStringLiteral("Method %1 not found").arg(Latin1(name)));
  return *std::move(method);
}

TNotifyEvent TReader::ReadNotifyEvent(const TValue& value) const {
  TMethod m = ReadMethod(value);
  if (TNotifyEvent* e = std::get_if<TNotifyEvent>(&m)) return std::move(*e);
  InvalidValue();
}

TCloseEvent TReader::ReadCloseEvent(const TValue& value) const {
  TMethod m = ReadMethod(value);
  if (TCloseEvent* e = std::get_if<TCloseEvent>(&m)) return std::move(*e);
  InvalidValue();
}

TKeyEvent TReader::ReadKeyEvent(const TValue& value) const {
  TMethod m = ReadMethod(value);
  if (TKeyEvent* e = std::get_if<TKeyEvent>(&m)) return std::move(*e);
  InvalidValue();
}
