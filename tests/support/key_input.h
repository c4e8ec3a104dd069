#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Keys as the window system hands them in: to the window, which passes them to its focus widget.
// Modifiers are pressed and released around the key, as on a real keyboard.
namespace key_input {

inline void Click(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(window.windowHandle(), key, modifiers);
}

// A key with the text it types given explicitly.
inline void Click(QWidget& window, Qt::Key key, const QString& text,
                  Qt::KeyboardModifiers modifiers = {}) {
  QTest::sendKeyEvent(QTest::Click, window.windowHandle(), key, text, modifiers);
}

// A key held down: the press, then auto-repeated presses, without the release.
inline void Repeat(QWidget& window, Qt::Key key, const QString& text) {
  QTest::simulateEvent(window.windowHandle(), true, key, {}, text, true);
}

// Each character typed on a plain keyboard.
inline void Type(QWidget& window, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, window.windowHandle(), QTest::asciiToKey(c.toLatin1()),
                        QString(c), {});
  }
}

// Text that an input method commits, sent to the window's focus object.
inline void Commit(QWidget& window, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
  QApplication::sendEvent(target, &event);
}

}  // namespace key_input
