#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

// Calls onShow each time a window is shown, while installed as an event filter on the
// application or on the window itself.
class WindowShowSpy : public QObject {
 public:
  explicit WindowShowSpy(std::function<void()> onShow) : onShow_(std::move(onShow)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && widget && widget->isWindow()) onShow_();
    return false;
  }

 private:
  std::function<void()> onShow_;
};
