#pragma once

#include <QString>

// The full path a file error names: a relative path is taken against the working directory as
// the system has it, byte for byte, so that a name that is not UTF-8 is still the file's name.
QString FullFileName(const QString& path);

// The run-time's file errors, each naming the full path and the system's reason for error. For a
// stream, the message keeps the bytes a C program would write: the path's own and the reason in
// the locale's encoding.
[[noreturn]] void RaiseOpenError(const QString& path, int error);    // EFOpenError
[[noreturn]] void RaiseCreateError(const QString& path, int error);  // EFCreateError
[[noreturn]] void RaiseWriteError(const QString& path, int error);   // EWriteError
