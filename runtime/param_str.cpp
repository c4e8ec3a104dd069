/*
 * Keeps the decoded arguments in a function-local static list, which SetCommandLine refills and
 * ParamStr reads by index.
 */
#include "runtime/param_str.h"

#include <QStringList>

#include "runtime/file_name_codec.h"

namespace {

QStringList& Arguments() {
  static QStringList arguments;
  return arguments;
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  QStringList& arguments = Arguments();
  arguments.clear();
  // Stops early at a null entry in argv.
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.append(DecodeFileName(argv[i]));
}

QString ParamStr(int index) {
  const QStringList& arguments = Arguments();
  if (index < 0 || index >= arguments.size()) return QString();
  return arguments.at(index);
}
