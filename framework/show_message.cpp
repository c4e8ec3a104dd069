#include "framework/show_message.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <utility>

namespace {

TMessageSink& Sink() {
  static TMessageSink sink;
  return sink;
}

}  // namespace

void ShowMessage(const QString& text) {
  if (const TMessageSink& sink = Sink()) {
    sink(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok);
  box.exec();
}

TMessageSink SetMessageSink(TMessageSink sink) {
  return std::exchange(Sink(), std::move(sink));
}
