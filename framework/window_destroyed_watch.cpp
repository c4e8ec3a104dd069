#include "framework/window_destroyed_watch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <utility>

TWindowDestroyedWatch::TWindowDestroyedWatch(QWidget& widget, std::function<void()> destroyed)
    : widget_(&widget), destroyed_(std::move(destroyed)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowDestroyedWatch::~TWindowDestroyedWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool TWindowDestroyedWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr*) {
  if (eventType != "xcb_generic_event_t" || !widget_) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event that a client sent; a destroyed window is the server's word.
  if (event->response_type != XCB_DESTROY_NOTIFY) return false;
  const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
  // A window that Qt replaced or freed has another id by the time its notice comes, or none.
  const WId id = widget_->internalWinId();
  if (id == 0 || destroy->window != id) return false;
  destroyed_();
  return false;
}
