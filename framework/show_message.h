#pragma once

#include <QString>
#include <functional>

class QWidget;

// A modal box with the text and one OK button, centred over the owner's window and modal to it,
// or centred on the screen when there is no owner. A box whose window another program destroys
// ends as a dismissed one.
void ShowMessage(const QString& text);

// Where ShowMessage sends its text instead of a box; an empty sink restores the box. Returns
// the sink that was in place, so a test can capture reports and put the old one back.
using TMessageSink = std::function<void(const QString& text)>;
TMessageSink SetMessageSink(TMessageSink sink);

// Names the window that a box belongs to when it shows; it may name none. Returns the one that
// was in place.
using TMessageOwner = std::function<QWidget*()>;
TMessageOwner SetMessageOwner(TMessageOwner owner);
