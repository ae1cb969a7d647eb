#include "terminal/terminal_inbox.h"

#include <algorithm>

namespace {
// How far into the kept bytes a line feed is looked for.
constexpr size_t kLineSearch = 64 * 1024;
}  // namespace

size_t TerminalInboxAppend(std::string& inbox, const char* bytes, size_t count)
{
    inbox.append(bytes, count);
    if (inbox.size() <= TERM_INBOX_LIMIT) return 0;
    size_t cut = inbox.size() - TERM_INBOX_KEEP;
    const size_t searchEnd = std::min(inbox.size(), cut + kLineSearch);
    const size_t lineFeed = inbox.find('\n', cut);
    if (lineFeed != std::string::npos && lineFeed < searchEnd) cut = lineFeed + 1;
    inbox.erase(0, cut);
    return cut;
}
