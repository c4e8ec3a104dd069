#pragma once

// Makes a write that cannot go through fail with an error instead of ending the process: one to a
// pipe or socket whose reader is gone (SIGPIPE), such as a display connection that the server has
// closed or a standard error stream nobody reads, and one over the file size limit (SIGXFSZ).
// The program then ends as its error paths decide, with status 1 and the reason where it can
// still be written. Runs before any thread starts.
void IgnoreWriteSignals();
