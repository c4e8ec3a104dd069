#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <functional>

// Tells when another client of the window system destroys a widget's native window while the
// connection stays (xdotool windowclose). Qt does not notice it and would run on without the
// window. Only X11 reports it; elsewhere the watch never fires.
class TWindowDestroyedWatch : public QAbstractNativeEventFilter {
 public:
  TWindowDestroyedWatch(QWidget& widget, std::function<void()> destroyed);
  ~TWindowDestroyedWatch() override;
  TWindowDestroyedWatch(const TWindowDestroyedWatch&) = delete;
  TWindowDestroyedWatch& operator=(const TWindowDestroyedWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QPointer<QWidget> widget_;
  std::function<void()> destroyed_;
};
