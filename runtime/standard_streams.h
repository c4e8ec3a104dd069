#pragma once

// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed. A program started with a
// standard stream closed would otherwise hand that number to the next file or connection it
// opens, and what it writes to the stream would land there. Runs before anything opens a file.
void OpenClosedStandardStreams();
