#pragma once

#include "framework/control.h"

// A plain band that holds other controls.
class TPanel : public TControl {
 public:
  explicit TPanel(TComponent* owner);
};
