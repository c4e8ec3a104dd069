/*
 * Sends a message to a replaceable sink or shows it in a modal QMessageBox. The sink and owner
 * live in function-local statics; the setters swap them and return the old ones.
 */
#include "framework/show_message.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <utility>

#include "framework/window_destroyed_watch.h"

namespace {

TMessageSink& Sink() {
  static TMessageSink sink;
  return sink;
}

TMessageOwner& Owner() {
  static TMessageOwner owner;
  return owner;
}

}  // namespace

void ShowMessage(const QString& text) {
  if (const TMessageSink& sink = Sink()) {
    sink(text);
    return;
  }
  // The owner function is asked anew at each call. When it names a window, the box is modal to
  // that window only.
  QWidget* owner = Owner() ? Owner()() : nullptr;
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, owner);
  if (owner) box.setWindowModality(Qt::WindowModal);
  // A box that another program destroys counts as dismissed; its loop would wait for good.
  const TWindowDestroyedWatch watch(box, [&box] { box.done(QMessageBox::Ok); });
  box.exec();
}

TMessageSink SetMessageSink(TMessageSink sink) {
  return std::exchange(Sink(), std::move(sink));
}

TMessageOwner SetMessageOwner(TMessageOwner owner) {
  return std::exchange(Owner(), std::move(owner));
}
