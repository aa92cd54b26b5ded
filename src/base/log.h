#pragma once
// The debug log: diagnostic lines only, never shown to the player.
#include <string>
#include <string_view>

namespace base {

// Sends the log to FILE (appending); an empty path means stderr.
void setLogFile(const std::string& path);
// Opens the log file again by its name (after a rotation moved it away). False if it cannot be
// opened; the log then goes on into the old file.
bool reopenLog();
// Drops every line from now on: for fuzz runs, where each line would cost a write and nobody
// reads them.
void setLogOff();
// True once setLogOff was called, so that callers can skip building lines nobody writes.
bool logIsOff();
// Writes one line, printf-style, with a time stamp in front.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Where free-text lines go instead of the log's own form (the server turns them into events of
// its structured log); null: written as they are.
using FreeTextHandler = void (*)(std::string_view text);
void setFreeTextHandler(FreeTextHandler handler);
// Writes one line as it stands, with no time stamp (lines that carry their own).
void logLine(std::string_view line);

}  // namespace base
