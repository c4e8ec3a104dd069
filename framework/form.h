#pragma once

#include <QMargins>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/events.h"
#include "framework/fmx_object.h"

// The screen a form was designed for; kept as described, nothing depends on it.
struct TFormFactor {
  int Width = 0;
  int Height = 0;
  std::vector<std::string> Devices;
};

// A top-level window. Its client area holds the controls; Left, Top, Width and Height are its
// outer frame: the client area plus the frame margins that the window system reports (none
// without a window manager).
class TForm : public TFmxObject {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  QWidget* Widget() const override;
  QSizeF ContentSize() const override;

  QString Caption() const;
  void SetCaption(const QString& caption);

  int ClientWidth() const;
  void SetClientWidth(int width);
  int ClientHeight() const;
  void SetClientHeight(int height);

  int Left() const;
  void SetLeft(int left);
  int Top() const;
  void SetTop(int top);
  int Width() const;
  void SetWidth(int width);
  int Height() const;
  void SetHeight(int height);

  const TFormFactor& FormFactor() const { return form_factor_; }

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnResize;

  bool SetProperty(std::string_view name, const TValue& value, TReader& reader) override;
  // The first layout, for the size the description left.
  void Loaded() override;

 protected:
  // With no client width or no client height the layout is left out.
  void AlignControls() override;

 private:
  class TWindow;
  QMargins FrameMargins() const;
  void SetClientSize(int width, int height);

  std::unique_ptr<TWindow> window_;
  TFormFactor form_factor_;
};
