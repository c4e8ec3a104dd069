#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Replaces the content of the file at path (symbolic links followed, so the file they point to
// is replaced and the links stay) in one step: the new bytes are written to a temporary file
// ".<name>.<pid>.<n>" beside it, flushed to disk and renamed over it, so that the previous
// content stays whole until the new one is complete. The ending signals are held meanwhile, and
// temporary files of the same name left by processes that no longer exist are removed.
//
// Throws EFCreateError when the file cannot be written at all (a read-only file or directory,
// a directory at the path, a missing directory) and EWriteError when writing fails part-way.
// A file that already holds exactly these bytes and can be opened for writing is left as it is.
void ReplaceFile(const QString& path, const QByteArray& content);

// For tests: called inside the write window, with the temporary file complete and not yet
// renamed; an empty function removes it.
void SetReplaceFileWindowHook(std::function<void(const QByteArray& temp_path)> hook);
