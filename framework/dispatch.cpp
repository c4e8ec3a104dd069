/*
 * Runs program handlers so that no exception leaves them. An exception that escapes is turned into
 * text by MessageOf and shown with ShowMessage.
 */
#include "framework/dispatch.h"

#include "framework/show_message.h"
#include "runtime/exceptions.h"

namespace {

QString MessageOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    return x.Message();
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

}  // namespace

QString ExceptionReportText(const std::exception_ptr& e) {
  QString text = MessageOf(e);
  // The test is on the UTF-16 code unit: "Disk full" gains a period, while "Failed!" keeps its "!"
  // alone, since '!' sorts below '.'.
  if (!text.isEmpty() && text.back().unicode() > u'.') text += u'.';
  return text;
}

void ShowException(const std::exception_ptr& e) {
  ShowMessage(ExceptionReportText(e));
}

void Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    try {
      ShowException(std::current_exception());
    } catch (...) {
      // The report itself failed; there is no one left to tell.
    }
  }
}
