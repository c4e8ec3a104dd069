#pragma once

#include <QString>
#include <exception>
#include <functional>

// The one place where the framework calls into program code. An exception that escapes it is
// reported to the user (ShowException) and goes no further: Qt never sees one.
void Dispatch(const std::function<void()>& handler) noexcept;

// The text shown for an exception that escaped a handler: its message, with "." appended when
// the message is not empty and its last character's code is above that of ".".
QString ExceptionReportText(const std::exception_ptr& e);

// Shows that text with ShowMessage.
void ShowException(const std::exception_ptr& e);
