#include "framework/form.h"

#include <QResizeEvent>
#include <QWidget>

#include "framework/reader.h"

// The native window; it hands size changes from the window system back to the form.
class TForm::TWindow : public QWidget {
 public:
  explicit TWindow(TForm& form) : form_(form) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    form_.Realign();
  }

 private:
  TForm& form_;
};

TForm::TForm(TComponent* owner) : TFmxObject(owner), window_(std::make_unique<TWindow>(*this)) {
  window_->resize(640, 480);
}

TForm::~TForm() {
  // The controls' widgets live in the window: free them while it still exists.
  DestroyComponents();
}

QWidget* TForm::Widget() const {
  return window_.get();
}

QSizeF TForm::ContentSize() const {
  return QSizeF(window_->size());
}

QString TForm::Caption() const {
  return window_->windowTitle();
}

void TForm::SetCaption(const QString& caption) {
  window_->setWindowTitle(caption);
}

int TForm::ClientWidth() const {
  return window_->width();
}

void TForm::SetClientWidth(int width) {
  SetClientSize(width, ClientHeight());
}

int TForm::ClientHeight() const {
  return window_->height();
}

void TForm::SetClientHeight(int height) {
  SetClientSize(ClientWidth(), height);
}

void TForm::SetClientSize(int width, int height) {
  if (width == ClientWidth() && height == ClientHeight()) return;
  // A hidden window gets its resize event only when shown; lay out now.
  window_->resize(width, height);
  Realign();
}

QMargins TForm::FrameMargins() const {
  const QRect frame = window_->frameGeometry();
  const QRect client = window_->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

int TForm::Left() const {
  return window_->x();
}

void TForm::SetLeft(int left) {
  window_->move(left, Top());
}

int TForm::Top() const {
  return window_->y();
}

void TForm::SetTop(int top) {
  window_->move(Left(), top);
}

int TForm::Width() const {
  const QMargins m = FrameMargins();
  return ClientWidth() + m.left() + m.right();
}

void TForm::SetWidth(int width) {
  const QMargins m = FrameMargins();
  SetClientWidth(width - m.left() - m.right());
}

int TForm::Height() const {
  const QMargins m = FrameMargins();
  return ClientHeight() + m.top() + m.bottom();
}

void TForm::SetHeight(int height) {
  const QMargins m = FrameMargins();
  SetClientHeight(height - m.top() - m.bottom());
}

void TForm::AlignControls() {
  if (ClientWidth() <= 0 || ClientHeight() <= 0) return;
  TFmxObject::AlignControls();
}

void TForm::Loaded() {
  RealignTree();
}

bool TForm::SetProperty(std::string_view name, const TValue& value, TReader& reader) {
  if (name == "Left") {
    SetLeft(reader.ReadInteger(value));
  } else if (name == "Top") {
    SetTop(reader.ReadInteger(value));
  } else if (name == "Caption") {
    SetCaption(reader.ReadString(value));
  } else if (name == "ClientWidth") {
    SetClientWidth(reader.ReadInteger(value));
  } else if (name == "ClientHeight") {
    SetClientHeight(reader.ReadInteger(value));
  } else if (name == "FormFactor.Width") {
    form_factor_.Width = reader.ReadInteger(value);
  } else if (name == "FormFactor.Height") {
    form_factor_.Height = reader.ReadInteger(value);
  } else if (name == "FormFactor.Devices") {
    form_factor_.Devices.clear();
    for (std::string_view device : reader.ReadSet(value)) form_factor_.Devices.emplace_back(device);
  } else if (name == "OnCreate") {
    OnCreate = reader.ReadNotifyEvent(value);
  } else if (name == "OnClose") {
    OnClose = reader.ReadCloseEvent(value);
  } else if (name == "OnKeyDown") {
    OnKeyDown = reader.ReadKeyEvent(value);
  } else if (name == "OnResize") {
    OnResize = reader.ReadNotifyEvent(value);
  } else {
    return TFmxObject::SetProperty(name, value, reader);
  }
  return true;
}
