#pragma once

#include <QString>

// The path with its extension replaced by ext. The extension starts at the last "." that comes
// after the last "/" and is not the path's first character; a path without one just gains ext.
QString ChangeFileExt(const QString& path, const QString& ext);
