/*
 * Builds a form from its description. Each object is created from its class name, named, parented,
 * given its properties and bound to its field. Only then are loading flags cleared. object_ and
 * property_ track the current position, so every Error reads as Object.Property.
 */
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
  // Only these five class names are known; any other gives nullptr, which ReadForm reports.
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
    // The form's own name matches without regard to case. Any other parent must already be
    // created, since FindComponent only sees components made so far, so a parent has to come
    // before its children.
    if (d.Parent.compare(form.Name(), Qt::CaseInsensitive) == 0) {
      parent = &form;
    } else {
      parent = dynamic_cast<TContainer*>(form.FindComponent(d.Parent));
    }
    // A control named as its own parent is refused, like a missing one.
    if (!parent || parent == &control) {
      Error(QStringLiteral("Parent %1 not found").arg(d.Parent));
    }
    control.SetParent(parent);
    ReadProperties(control, d.Properties);
    binder_.BindField(d.Name, control);
  }

  // Loading ends only after every object is read; until then TLabel keeps its described height.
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
    bool known = false;
    try {
      known = component.SetProperty(p.Name, p.Value, binder_);
    } catch (const EReadError& e) {
      Error(e.Message());
    }
    if (!known) Error(QStringLiteral("Property %1 does not exist").arg(Latin1(p.Name)));
  }
  property_ = {};
}

void TReader::Error(const QString& what) const {
  QString where = object_;
  if (!property_.empty()) where += u'.' + Latin1(property_);
  throw EReadError(QStringLiteral("Error reading %1: %2").arg(where, what));
}
