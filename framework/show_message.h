#pragma once

#include <QString>
#include <functional>

// A modal box with the text and one OK button.
void ShowMessage(const QString& text);

// Where ShowMessage sends its text instead of a box; an empty sink restores the box. Returns
// the sink that was in place, so a test can capture reports and put the old one back.
using TMessageSink = std::function<void(const QString& text)>;
TMessageSink SetMessageSink(TMessageSink sink);
