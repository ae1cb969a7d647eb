/*
 * Tests TerminalInboxAppend, which appends output bytes to a string buffer and returns how many
 * bytes it dropped. Nothing is dropped until the buffer would pass TERM_INBOX_LIMIT. Past that
 * point the oldest bytes go, leaving at most TERM_INBOX_KEEP, cut just after a line feed where one
 * exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_inbox.h"

namespace {

TEST(TerminalInbox, AppendsWhileUnderTheLimit)
{
    std::string inbox = "ab";
    EXPECT_EQ(TerminalInboxAppend(inbox, "cd", 2), 0u);
    EXPECT_EQ(TerminalInboxAppend(inbox, "", 0), 0u);
    EXPECT_EQ(inbox, "abcd");

    // Reaching the limit exactly does not count as passing it, so nothing is trimmed.
    std::string full(TERM_INBOX_LIMIT - 1, 'x');
    EXPECT_EQ(TerminalInboxAppend(full, "y", 1), 0u);
    EXPECT_EQ(full.size(), TERM_INBOX_LIMIT);
    EXPECT_EQ(full.back(), 'y');
}

// A shell flooding a window that cannot drain: memory stays bounded, the newest
// bytes survive and the kept part starts at a line start.
TEST(TerminalInbox, FloodKeepsTheNewestLinesWithinTheLimit)
{
    std::string inbox;
    std::string chunk;
    size_t total = 0;
    size_t dropped = 0;
    for (int line = 0; line < 400000; ++line) {
        chunk = "\x1b[35mline " + std::to_string(line) + "\x1b[0m padding padding padding\r\n";
        dropped += TerminalInboxAppend(inbox, chunk.data(), chunk.size());
        total += chunk.size();
        ASSERT_LE(inbox.size(), TERM_INBOX_LIMIT);
    }
    // Every byte fed is either still in the buffer or counted as dropped.
    EXPECT_EQ(dropped + inbox.size(), total);
    // Cutting back to a line start may keep up to one line less than TERM_INBOX_KEEP.
    EXPECT_GE(inbox.size(), TERM_INBOX_KEEP - chunk.size());
    EXPECT_EQ(inbox.rfind(chunk), inbox.size() - chunk.size());  // the newest line is whole
    EXPECT_EQ(inbox.compare(0, 10, "\x1b[35mline "), 0);         // cut just behind a line feed
}

TEST(TerminalInbox, OutputWithoutLineFeedsIsCutAtTheKeptSize)
{
    std::string inbox(TERM_INBOX_LIMIT, 'a');
    const std::string chunk(4096, 'b');
    const size_t dropped = TerminalInboxAppend(inbox, chunk.data(), chunk.size());
    EXPECT_EQ(inbox.size(), TERM_INBOX_KEEP);
    // With no line feed to cut at, exactly TERM_INBOX_KEEP bytes remain. The drop is therefore the
    // old size plus the chunk, minus that.
    EXPECT_EQ(dropped, TERM_INBOX_LIMIT + chunk.size() - TERM_INBOX_KEEP);
    EXPECT_EQ(inbox.substr(inbox.size() - chunk.size()), chunk);
}

TEST(TerminalInbox, OneHugeAppendKeepsOnlyItsTail)
{
    std::string inbox = "old";
    std::string huge(TERM_INBOX_LIMIT * 2, 'h');
    huge.back() = 't';
    TerminalInboxAppend(inbox, huge.data(), huge.size());
    EXPECT_EQ(inbox.size(), TERM_INBOX_KEEP);
    EXPECT_EQ(inbox.back(), 't');
    EXPECT_EQ(inbox.find("old"), std::string::npos);
}

}  // namespace
