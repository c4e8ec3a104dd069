#include "runtime/change_file_ext.h"

QString ChangeFileExt(const QString& path, const QString& ext) {
  qsizetype cut = path.size();
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    const QChar c = path.at(i);
    if (c == u'/') break;
    if (c == u'.') {
      // A leading dot names a hidden file, not an extension.
      if (i > 0) cut = i;
      break;
    }
  }
  return path.left(cut) + ext;
}
