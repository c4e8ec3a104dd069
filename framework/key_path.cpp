#include "framework/key_path.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "framework/container.h"
#include "framework/control.h"
#include "framework/dispatch.h"

namespace {

// The event being handed on past the key paths.
const QEvent* forwarding = nullptr;

void CollectControls(const TContainer& parent, std::vector<TControl*>& out) {
  for (TControl* c : parent.Controls()) {
    out.push_back(c);
    CollectControls(*c, out);
  }
}

}  // namespace

TKeyPath::TKeyPath(TContainer& window, TWindowKeyDown windowKeyDown)
    : window_(window), window_key_down_(std::move(windowKeyDown)) {
  // The application sees a key event before the widget it is meant for does, whichever widget
  // of the window that is.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TKeyPath::~TKeyPath() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TKeyPath::Owns(const QObject* object) const {
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget && widget->window() == window_.Widget();
}

bool TKeyPath::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
      break;
    default:
      return false;
  }
  if (event == forwarding || !Owns(watched)) return false;

  switch (event->type()) {
    case QEvent::KeyPress:
      // Auto-repeated presses included: holding a key repeats it.
      for (const TKeyEventArgs& args : KeyEventsOf(*static_cast<QKeyEvent*>(event))) Run(args);
      break;
    case QEvent::InputMethod: {
      auto& input = *static_cast<QInputMethodEvent*>(event);
      const QString commit = input.commitString();
      for (QChar c : commit) Run({0, c, {}});
      // The text being composed is still the edit's to show.
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        QInputMethodEvent composing(input.preeditString(), input.attributes());
        SendPast(*edit, composing);
      }
      break;
    }
    case QEvent::ContextMenu:
      // A menu from the mouse is the control's; from the keyboard only the key path opens one.
      if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) {
        return false;
      }
      break;
    default:
      // Releases go nowhere, and no shortcut may take a key before the key path.
      break;
  }
  event->accept();
  return true;
}

bool TKeyPath::SendPast(QWidget& widget, QEvent& event) {
  QScopedValueRollback<const QEvent*> guard(forwarding, &event);
  return QCoreApplication::sendEvent(&widget, &event);
}

void TKeyPath::Run(TKeyEventArgs args) {
  Dispatch([&] { KeyDown(args.Key, args.KeyChar, args.Shift); });
}

std::vector<TControl*> TKeyPath::Controls() const {
  std::vector<TControl*> controls;
  CollectControls(window_, controls);
  return controls;
}

TControl* TKeyPath::Focused() const {
  const QWidget* focus = window_.Widget()->focusWidget();
  if (!focus) return nullptr;
  for (TControl* c : Controls()) {
    if (c->Widget() == focus) return c;
  }
  return nullptr;
}

std::vector<TControl*> TKeyPath::TabOrder() const {
  std::vector<TControl*> order;
  for (TControl* c : Controls()) {
    const QWidget* w = c->Widget();
    if (w && w->focusPolicy() != Qt::NoFocus && w->isEnabled() &&
        w->isVisibleTo(window_.Widget())) {
      order.push_back(c);
    }
  }
  return order;
}

void TKeyPath::KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift) {
  TControl* focused = Focused();

  // A key that types nothing is a dialog key. Alt, Control and Command need no test of their
  // own: a key event never carries them with a typed character (KeyEventsOf).
  if (Key != 0) {
    if (focused) focused->DialogKey(Key, Shift);
    for (TControl* c : Controls()) {
      if (Key == 0) break;
      if (c != focused) c->DialogKey(Key, Shift);
    }
    if (Key == 0) return;
  }

  if (Key == vkTab) {
    Key = 0;
    MoveFocus(!Shift.testFlag(ssShift));
    return;
  }

  if (Key == 0 && KeyChar.isNull()) return;
  if (focused) focused->KeyDown(Key, KeyChar, Shift);
  if (window_key_down_) window_key_down_(Key, KeyChar, Shift);
}

void TKeyPath::MoveFocus(bool forward) {
  const std::vector<TControl*> order = TabOrder();
  if (order.empty()) return;
  const std::size_t n = order.size();
  const auto at = std::find(order.begin(), order.end(), Focused());
  std::size_t next = forward ? 0 : n - 1;
  if (at != order.end()) {
    const auto i = static_cast<std::size_t>(at - order.begin());
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  // An edit selects all of its text when the focus comes by Tab.
  order[next]->Widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
