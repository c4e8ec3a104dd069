#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/container.h"
#include "framework/events.h"

class TKeyPath;

class QCloseEvent;

// The screen a form was designed for; kept as described, nothing depends on it.
struct TFormFactor {
  int Width = 0;
  int Height = 0;
  std::vector<std::string> Devices;
};

// A top-level window. Its client area holds the controls; Left, Top, Width and Height are its
// outer frame: the client area plus the frame margins that the window system reports (none while
// no window manager frames the window). A size that the program sets leaves the outer frame no
// larger than the screens' available area; the position stays as set.
class TForm : public TContainer {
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

  // The create event, once, before the window is first shown. From here on every change of the
  // window's size raises the resize event: at once when the program sets the size (an error in
  // the handler goes to the setter's caller), through the dispatch when the window system does.
  void DoCreate();
  // Raises the resize event whatever the size did.
  void DoResize();
  // Visible, in front and active.
  void Show();
  // True while the close handling runs: the window is on its way out.
  bool Closing() const { return closing_; }
  // Told once the window has closed, after its close handling; handled is false when that
  // handling failed. The application watches its main window with it.
  std::function<void(bool handled)> Closed;

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;
  // The first layout, for the size the description left.
  void Loaded() override;

 protected:
  // With no client width or no client height the layout is left out.
  void AlignControls() override;

 private:
  class TWindow;
  QMargins FrameMargins() const;
  QRect FrameGeometry() const;
  void MoveFrame(qint64 left, qint64 top);
  QSize LargestClientSize() const;
  void SetClientSize(int width, int height, bool fromWindowSystem = false);
  void SizeChanged(bool fromWindowSystem);
  void FollowFrame();
  void CloseRequested(QCloseEvent& event);

  std::unique_ptr<TWindow> window_;
  // Every key press of the window goes through it.
  std::unique_ptr<TKeyPath> key_path_;
  TFormFactor form_factor_;
  bool created_ = false;
  bool closing_ = false;
  bool sizing_ = false;
  // The sizes the last resize event reported.
  QSize reported_outer_;
  QSize reported_client_;
  // The window system has framed the shown window.
  bool framed_ = false;
};
