#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

// Runs action once, as soon as the event loop runs. If the loop never ran, the action is dropped
// with the object rather than left to fire in a later test.
class OnceTheLoopRuns {
 public:
  explicit OnceTheLoopRuns(std::function<void()> action) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, std::move(action));
    timer_.start(0);
  }

 private:
  QTimer timer_;
};
