#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "framework/description.h"
#include "framework/object.h"
#include "runtime/exceptions.h"

CALC_EXCEPTION_CLASS(EComponentError, Exception);

// A named object owned by another component; an owner frees what it owns, last created first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const QString& Name() const { return name_; }
  // An identifier, unique among the owner's components regardless of letter case; or empty.
  void SetName(const QString& name);

  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component with that name, letter case not considered; nullptr when none.
  TComponent* FindComponent(const QString& name) const;
  void DestroyComponents();

  // True while a window description is being applied: layouts wait for its end.
  bool IsLoading() const { return loading_; }
  void SetLoading(bool loading) { loading_ = loading; }
  // Called once the whole description has been applied.
  virtual void Loaded() {}

  // Applies one property of a window description; false when the class has no such property.
  virtual bool SetProperty(std::string_view name, const TValue& value,
                           const TMethodFinder& methods);

 private:
  TComponent* owner_ = nullptr;
  QString name_;
  std::vector<TComponent*> components_;
  bool loading_ = false;
};
