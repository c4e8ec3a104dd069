#include "framework/form.h"

#include <xcb/xcb.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/dispatch.h"
#include "framework/key_path.h"

// The native window; it hands size changes, frame changes and the close request from the window
// system back to the form.
class TForm::TWindow : public QWidget {
 public:
  explicit TWindow(TForm& form) : form_(form) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // A size the form set itself is reported by the setter.
    if (form_.sizing_) return;
    form_.FollowFrame();
    form_.SizeChanged(true);
  }

  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    form_.FollowFrame();
  }

  void closeEvent(QCloseEvent* event) override { form_.CloseRequested(*event); }

 private:
  TForm& form_;
};

TForm::TForm(TComponent* owner) : TContainer(owner), window_(std::make_unique<TWindow>(*this)) {
  window_->resize(640, 480);
  key_path_ =
      std::make_unique<TKeyPath>(*this, [this](Word& Key, QChar& KeyChar, TShiftState Shift) {
        if (OnKeyDown) OnKeyDown(this, Key, KeyChar, Shift);
      });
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
  SetClientSize(std::min(width, LargestClientSize().width()), ClientHeight());
}

int TForm::ClientHeight() const {
  return window_->height();
}

void TForm::SetClientHeight(int height) {
  SetClientSize(ClientWidth(), std::min(height, LargestClientSize().height()));
}

namespace {

// The nearest value that the toolkit takes for a window coordinate or size.
int Bounded(qint64 v, int lowest, int highest) {
  return static_cast<int>(std::clamp<qint64>(v, lowest, highest));
}

int Coordinate(qint64 v) {
  return Bounded(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The client extent inside an outer one. Qt never shows a window that has no area, so a window
// keeps at least one unit each way.
int ClientExtent(qint64 outer, int margin1, int margin2) {
  return Bounded(outer - margin1 - margin2, 1, QWIDGETSIZE_MAX);
}

// Whether a window manager holds the native window in a frame of its own. One that goes away
// hands the window back to the root, and may leave its frame extents behind. Where X cannot tell,
// the frame margins are taken as they are.
bool InFrame(const QWidget& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  const auto id = static_cast<xcb_window_t>(window.internalWinId());
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, id), &error), &std::free);
  std::free(error);
  return !tree || tree->parent != tree->root;
}

}  // namespace

// The largest client area that the program gives the window: one whose outer frame fits the
// available area of its desktop (all the screens that form it), as a desktop window system keeps
// the windows that it places. Without a screen there is nothing to fit. The user may still make
// the window larger by hand.
QSize TForm::LargestClientSize() const {
  const QScreen* screen = window_->screen();
  if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  const QSize available = screen->availableVirtualGeometry().size();
  const QMargins m = FrameMargins();
  return {ClientExtent(available.width(), m.left(), m.right()),
          ClientExtent(available.height(), m.top(), m.bottom())};
}

void TForm::SetClientSize(int width, int height, bool fromWindowSystem) {
  const QSize size(Bounded(width, window_->minimumWidth(), window_->maximumWidth()),
                   Bounded(height, window_->minimumHeight(), window_->maximumHeight()));
  if (size == window_->size()) return;
  {
    // A shown window reports the new size at once; the report below is the one that counts.
    QScopedValueRollback guard(sizing_, true);
    window_->resize(size);
  }
  SizeChanged(fromWindowSystem);
}

void TForm::SizeChanged(bool fromWindowSystem) {
  // A hidden window gets no resize event from Qt, so the layout is done here.
  Realign();
  // The window system's word counts only while the window is shown.
  if (!created_ || (fromWindowSystem && !window_->isVisible())) return;
  if (QSize(Width(), Height()) == reported_outer_ && window_->size() == reported_client_) return;
  if (fromWindowSystem) {
    Dispatch([this] { DoResize(); });
  } else {
    DoResize();
  }
}

void TForm::DoResize() {
  reported_outer_ = QSize(Width(), Height());
  reported_client_ = window_->size();
  if (OnResize) OnResize(this);
}

QMargins TForm::FrameMargins() const {
  // Only a shown window has a frame that the window system can tell.
  const QWindow* handle = window_->windowHandle();
  if (!handle || !window_->isVisible() || !InFrame(*window_)) return {};
  return handle->frameMargins();
}

// The outer frame, position and size alike from the client area and the frame margins as they are
// now: Qt's own frame position keeps the margins of its last move.
QRect TForm::FrameGeometry() const {
  return window_->geometry().marginsAdded(FrameMargins());
}

void TForm::MoveFrame(qint64 left, qint64 top) {
  // Qt places a top-level window by its frame, as of its last move.
  const QPoint stale = window_->pos() - FrameGeometry().topLeft();
  window_->move(Coordinate(left + stale.x()), Coordinate(top + stale.y()));
}

void TForm::FollowFrame() {
  // On X11 the frame is known only once the window manager has put it around the shown window,
  // so an outer size set before that was taken for the client area. When the frame first shows
  // up, the outer size is kept and the client area gives way; later frame changes (a maximized
  // window losing its borders) are the window manager's business.
  if (framed_ || !window_->isVisible()) return;
  const QMargins m = FrameMargins();
  if (m.isNull()) return;
  framed_ = true;
  const QSize outer = window_->size();
  SetClientSize(ClientExtent(outer.width(), m.left(), m.right()),
                ClientExtent(outer.height(), m.top(), m.bottom()), true);
}

int TForm::Left() const {
  return FrameGeometry().x();
}

void TForm::SetLeft(int left) {
  MoveFrame(left, Top());
}

int TForm::Top() const {
  return FrameGeometry().y();
}

void TForm::SetTop(int top) {
  MoveFrame(Left(), top);
}

int TForm::Width() const {
  return FrameGeometry().width();
}

void TForm::SetWidth(int width) {
  const QMargins m = FrameMargins();
  SetClientSize(std::min(ClientExtent(width, m.left(), m.right()), LargestClientSize().width()),
                ClientHeight());
}

int TForm::Height() const {
  return FrameGeometry().height();
}

void TForm::SetHeight(int height) {
  const QMargins m = FrameMargins();
  SetClientSize(ClientWidth(),
                std::min(ClientExtent(height, m.top(), m.bottom()), LargestClientSize().height()));
}

void TForm::DoCreate() {
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TForm::Show() {
  window_->show();
  window_->raise();
  window_->activateWindow();
  // Where the window system frames a window as it shows it, the frame is known now.
  FollowFrame();
}

void TForm::CloseRequested(QCloseEvent& event) {
  TCloseAction action = caHide;
  bool handled = true;
  if (OnClose) {
    handled = false;
    QScopedValueRollback closing(closing_, true);
    Dispatch([&] {
      OnClose(this, action);
      handled = true;
    });
  }
  if (action == caNone || action == caMinimize) {
    event.ignore();
    if (action == caMinimize) window_->showMinimized();
    return;
  }
  event.accept();
  if (Closed) Closed(handled);
}

void TForm::AlignControls() {
  if (ClientWidth() <= 0 || ClientHeight() <= 0) return;
  TContainer::AlignControls();
}

void TForm::Loaded() {
  RealignTree();
}

bool TForm::SetProperty(std::string_view name, const TValue& value, const TMethodFinder& methods) {
  if (name == "Left") {
    SetLeft(ReadInteger(value));
  } else if (name == "Top") {
    SetTop(ReadInteger(value));
  } else if (name == "Caption") {
    SetCaption(ReadString(value));
  } else if (name == "ClientWidth") {
    SetClientWidth(ReadInteger(value));
  } else if (name == "ClientHeight") {
    SetClientHeight(ReadInteger(value));
  } else if (name == "FormFactor.Width") {
    form_factor_.Width = ReadInteger(value);
  } else if (name == "FormFactor.Height") {
    form_factor_.Height = ReadInteger(value);
  } else if (name == "FormFactor.Devices") {
    form_factor_.Devices.clear();
    for (std::string_view device : ReadSet(value)) form_factor_.Devices.emplace_back(device);
  } else if (name == "OnCreate") {
    OnCreate = ReadNotifyEvent(value, methods);
  } else if (name == "OnClose") {
    OnClose = ReadCloseEvent(value, methods);
  } else if (name == "OnKeyDown") {
    OnKeyDown = ReadKeyEvent(value, methods);
  } else if (name == "OnResize") {
    OnResize = ReadNotifyEvent(value, methods);
  } else {
    return TContainer::SetProperty(name, value, methods);
  }
  return true;
}
