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
// Where the directory takes no temporary file (it cannot be written, or the temporary name is
// too long for the system), or the file no rename over it (a sticky directory's file of another
// owner, a file mounted on its own), but the file itself can be written, or made there, the file
// is rewritten in place instead: written from its start, cut to the new length and flushed to
// disk, the signals held as well. That is no replace in one step: a write that fails part-way
// leaves the file damaged.
//
// Throws EFCreateError when the file cannot be written at all (a read-only file, a missing file
// in a directory that cannot be written, a directory at the path, a missing directory) and
// EWriteError when writing fails part-way. Write permission is taken as the modes state it, so
// a read-only file or directory is one for a privileged process too. A file that already holds
// exactly these bytes and can be opened for writing is left as it is, wherever it lies.
void ReplaceFile(const QString& path, const QByteArray& content);

// For tests: called inside the write window, with the temporary file complete and not yet
// renamed; an empty function removes it.
void SetReplaceFileWindowHook(std::function<void(const QByteArray& temp_path)> hook);
