#pragma once

#include <QSizeF>
#include <vector>

#include "framework/component.h"

class QWidget;
class TControl;

// A component that can hold controls: the form or a control. It lays its children out inside
// its content area.
class TContainer : public TComponent {
 public:
  using TComponent::TComponent;
  ~TContainer() override;

  // The widget that the children's widgets live in.
  virtual QWidget* Widget() const = 0;
  // The area the children are laid out in, in the framework's units.
  virtual QSizeF ContentSize() const = 0;

  const std::vector<TControl*>& Controls() const { return controls_; }

  // Lays the children out again; does nothing while the description is being applied or while
  // a layout of this object is already under way.
  void Realign();
  // Realign here and then in every descendant: the first layout after the description.
  void RealignTree();

 protected:
  // The layout itself; by default the alignment rules (alTop, then alClient).
  virtual void AlignControls();

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  bool realigning_ = false;
};
