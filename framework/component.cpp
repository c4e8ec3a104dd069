/*
 * Components form an ownership tree: a constructor appends itself to its owner's list, and a
 * destructor frees its own components first, then removes itself from its owner's list. Names are
 * checked for identifier syntax and, within one owner, for duplicates that differ only in letter
 * case.
 */
#include "framework/component.h"

#include <algorithm>

namespace {

// Only ASCII letters and the underscore may start a name, and ASCII digits may follow, so "_a1"
// passes while "1a" and "é" fail.
bool IsIdentifier(const QString& s) {
  auto letter = [](QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
  };
  if (s.isEmpty() || !letter(s.front())) return false;
  return std::all_of(s.begin(), s.end(),
                     [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

}  // namespace

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TComponent::SetName(const QString& name) {
  if (name == name_) return;
  if (!name.isEmpty() && !IsIdentifier(name)) {
    throw EComponentError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
  }
  if (owner_ && !name.isEmpty()) {
    const TComponent* other = owner_->FindComponent(name);
    // Renaming to a case variant of its own name, such as "Edit1" to "EDIT1", finds this very
    // component and is allowed.
    if (other && other != this) {
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  for (TComponent* c : components_) {
    if (c->name_.compare(name, Qt::CaseInsensitive) == 0) return c;
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  // Each destructor takes its component off this list.
  while (!components_.empty()) delete components_.back();
}

bool TComponent::SetProperty(std::string_view /*name*/, const TValue& /*value*/,
                             const TMethodFinder& /*methods*/) {
  return false;
}
