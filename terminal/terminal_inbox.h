// The inbox between the terminal's reader thread and its window: raw output
// bytes waiting to be parsed. Platform-neutral; the caller holds the lock.
#pragma once

#include <cstddef>
#include <string>

// While the window cannot drain (its thread held by a modal request), a flooding
// shell must not grow memory without limit. Past the limit the oldest bytes go,
// down to the newest TERM_INBOX_KEEP bytes, which are what the screen will show.
constexpr size_t TERM_INBOX_LIMIT = 4 * 1024 * 1024;
constexpr size_t TERM_INBOX_KEEP = 1024 * 1024;

// Appends `count` bytes to the inbox, trimming it as above. A trim starts the
// kept bytes just behind a line feed when one is near, so parsing resumes at a
// line start rather than inside an escape sequence. Returns the bytes dropped.
size_t TerminalInboxAppend(std::string& inbox, const char* bytes, size_t count);
