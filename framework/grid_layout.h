#pragma once

#include "framework/control.h"

// Places its children in their order in cells of ItemWidth by ItemHeight, left to right,
// starting a new row when the next cell would pass its right edge; each child takes its cell's
// size.
class TGridLayout : public TControl {
 public:
  explicit TGridLayout(TComponent* owner);

  float ItemWidth() const { return item_width_; }
  // Setting the current value does nothing; any other value lays the children out at once.
  void SetItemWidth(float width);
  float ItemHeight() const { return item_height_; }
  void SetItemHeight(float height);

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;

 protected:
  void AlignControls() override;

 private:
  float item_width_ = 64;
  float item_height_ = 64;
};
