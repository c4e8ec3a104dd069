#pragma once

#include <QString>

// The full path a file error names: a relative path is taken against the working directory as
// the system has it, byte for byte, so that a name that is not UTF-8 is still the file's name.
// Its ".." components stay for the system to resolve, so that it leads where the system went.
// While the working directory has no name (it was removed), the path is named as it was given.
QString FullFileName(const QString& path);

// The run-time's file errors, each naming the full path and the system's reason for error. The
// message's text reads the name and the reason in the locale's encoding; for a stream, the
// message keeps the bytes a C program would write: the path's own and the reason in the locale's
// encoding.
[[noreturn]] void RaiseOpenError(const QString& path, int error);    // EFOpenError
[[noreturn]] void RaiseCreateError(const QString& path, int error);  // EFCreateError
[[noreturn]] void RaiseWriteError(const QString& path, int error);   // EWriteError
