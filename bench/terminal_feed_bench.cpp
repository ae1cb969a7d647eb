// Throughput of TerminalFeed against libvterm (screen layer on, scrollback kept
// by its push callback) on the same generated streams and the same 120 x 40 grid,
// both fed in the reader's 4096-byte chunks. Prints ours / libvterm per stream.
#include <benchmark/benchmark.h>

extern "C" {
#include <vterm.h>
}

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "terminal/terminal_screen.h"

namespace {

// Both sides use the same grid: FeedOurs resizes a TerminalScreen to it, and FeedLibvterm passes
// it to vterm_new with rows first.
constexpr int kCols = 120;
constexpr int kRows = 40;
// Each feed loop slices the stream into pieces of this size, with a shorter last piece: a stream
// of 2,097,200 bytes gives 512 full pieces and one of 48 bytes.
constexpr size_t kChunk = 4096;
// Each generator appends whole lines or frames until the size reaches at least this, so every
// stream runs a little past it, by less than one line or frame.
constexpr size_t kStreamBytes = 2 * 1024 * 1024;

// A fixed-seed generator so every run measures the same bytes.
struct Random {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    // One congruential step of the 64-bit state; the shift by 33 keeps the top 31 bits, so every
    // result is below 2^31.
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    // Gives a value from 0 to n - 1; n must not be zero.
    uint32_t Below(uint32_t n) { return Next() % n; }
};

const char* const kWords[] = {"request", "worker", "cache", "compile", "linking", "module",
                              "handler", "session", "token", "build", "target", "object",
                              "parser", "render", "socket", "timeout", "retry", "commit"};

// Returns a copy, and each call advances the generator once, so the number of Word calls per line
// shapes every later byte.
std::string Word(Random& random)
{
    return kWords[random.Below(sizeof kWords / sizeof kWords[0])];
}

// (1) Plain ASCII log lines.
std::string PlainLog()
{
    // Each generator starts its own Random from the same seed, so a stream's bytes do not depend
    // on which streams were built before it.
    Random random;
    std::string out;
    char line[256];
    for (int i = 0; out.size() < kStreamBytes; ++i) {
        std::snprintf(line, sizeof line,
                      "2026-12-14 10:%02d:%02d.%03d INFO  [worker-%u] %s %s id=%u in %u ms\r\n",
                      (i / 60) % 60, i % 60, i % 1000, random.Below(16), Word(random).c_str(),
                      Word(random).c_str(), random.Next() % 100000, random.Below(500));
        out += line;
    }
    return out;
}

// (2) A coloured build and test log with 16-, 256- and 24-bit colours.
std::string ColouredLog()
{
    Random random;
    std::string out;
    char line[512];
    for (int i = 0; out.size() < kStreamBytes; ++i) {
        // One of four line shapes per line, each with different escape sequences.
        switch (random.Below(4)) {
        case 0:
            std::snprintf(line, sizeof line,
                          "\x1b[1;32m[%3d%%]\x1b[0m Building CXX object \x1b[36m%s/%s.cpp.o\x1b[0m\r\n",
                          i % 100, Word(random).c_str(), Word(random).c_str());
            break;
        case 1:
            std::snprintf(line, sizeof line,
                          "\x1b[38;5;%um%s\x1b[39m: \x1b[38;5;%um%s\x1b[m passed (\x1b[1m%u ms\x1b[22m)\r\n",
                          16 + random.Below(216), Word(random).c_str(), 232 + random.Below(24),
                          Word(random).c_str(), random.Below(900));
            break;
        case 2:
            std::snprintf(line, sizeof line,
                          "\x1b[38;2;%u;%u;%um%s \x1b[48;2;%u;%u;%um %s \x1b[0m %s\r\n",
                          random.Below(256), random.Below(256), random.Below(256), Word(random).c_str(),
                          random.Below(256), random.Below(256), random.Below(256), Word(random).c_str(),
                          Word(random).c_str());
            break;
        default:
            std::snprintf(line, sizeof line,
                          "\x1b[31mFAILED\x1b[0m %s.%s \x1b[90m(%s:%u)\x1b[0m \x1b[33mwarning:\x1b[0m %s\r\n",
                          Word(random).c_str(), Word(random).c_str(), Word(random).c_str(),
                          random.Below(4000), Word(random).c_str());
            break;
        }
        out += line;
    }
    return out;
}

// (3) An agent-style screen redraw at 120 x 40: positioned lines, erase in line,
// colours, a spinner and a status line, frame after frame.
std::string TuiRedraw()
{
    Random random;
    const char* const spinner[] = {"\xe2\xa0\x8b", "\xe2\xa0\x99", "\xe2\xa0\xb9", "\xe2\xa0\xb8",
                                   "\xe2\xa0\xbc", "\xe2\xa0\xb4", "\xe2\xa0\xa6", "\xe2\xa0\xa7"};
    std::string out;
    char buffer[512];
    for (int frame = 0; out.size() < kStreamBytes; ++frame) {
        // The cursor is hidden for the whole frame and shown again at the end of it.
        out += "\x1b[?25l";
        // Frames 0, 7, 14 and so on redraw rows 1 to 37; every other frame redraws only rows 30 to
        // 37.
        int first = frame % 7 == 0 ? 1 : 30;  // mostly the lower part changes
        for (int row = first; row <= 37; ++row) {
            // Every row is positioned and erased first; one row in three is then left blank.
            std::snprintf(buffer, sizeof buffer, "\x1b[%d;1H\x1b[K", row);
            out += buffer;
            if (random.Below(3) == 0) continue;
            std::snprintf(buffer, sizeof buffer,
                          "\x1b[38;5;%um\xe2\x94\x82\x1b[0m %s \x1b[1m%s\x1b[22m %s %s \x1b[2m%u tokens\x1b[0m",
                          180 + random.Below(20), Word(random).c_str(), Word(random).c_str(),
                          Word(random).c_str(), Word(random).c_str(), random.Below(90000));
            out += buffer;
        }
        // Row 39 carries the spinner and elapsed seconds; frame % 8 steps through the eight
        // spinner entries.
        std::snprintf(buffer, sizeof buffer,
                      "\x1b[39;1H\x1b[K\x1b[38;2;198;156;87m%s\x1b[0m Thinking\xe2\x80\xa6 (%us \xc2\xb7 esc to interrupt)",
                      spinner[frame % 8], frame % 600);
        out += buffer;
        // Row 40 is the status bar; the final sequence parks the cursor at a column from 20 to 79.
        std::snprintf(buffer, sizeof buffer,
                      "\x1b[40;1H\x1b[K\x1b[48;5;236m\x1b[38;5;250m %s \x1b[48;5;24m %u%% context \x1b[0m\x1b[40;%dH",
                      Word(random).c_str(), random.Below(100), 20 + random.Below(60));
        out += buffer;
        // The cursor ends on row 38, column 4, and the hide from the start of the frame is undone.
        out += "\x1b[38;4H\x1b[?25h";
    }
    return out;
}

// (4) UTF-8 heavy text: box drawing, CJK and emoji.
std::string Utf8Heavy()
{
    Random random;
    const char* const cjk[] = {"\xe4\xb8\xad", "\xe6\x96\x87", "\xe6\x97\xa5", "\xe6\x9c\xac",
                               "\xe8\xaa\x9e", "\xed\x95\x9c", "\xea\xb5\xad", "\xe5\xad\x97"};
    const char* const emoji[] = {"\xf0\x9f\x9a\x80", "\xe2\x9c\x85", "\xf0\x9f\x94\xa5",
                                 "\xf0\x9f\x93\xa6", "\xe2\x9a\xa0\xef\xb8\x8f", "\xf0\x9f\x98\x80"};
    std::string out;
    for (int i = 0; out.size() < kStreamBytes; ++i) {
        // The three row kinds cycle in order: top border, a row of 24 picks from the first table,
        // then a row of 12 picks from the second.
        switch (i % 3) {
        case 0:
            out += "\xe2\x94\x8c";
            for (int k = 0; k < 50; ++k) out += "\xe2\x94\x80";
            out += "\xe2\x94\x90\r\n";
            break;
        case 1:
            out += "\xe2\x94\x82 ";
            for (int k = 0; k < 24; ++k) out += cjk[random.Below(8)];
            out += " \xe2\x94\x82\r\n";
            break;
        default:
            out += "\xe2\x94\x94\xe2\x94\x80 ";
            for (int k = 0; k < 12; ++k) {
                out += emoji[random.Below(6)];
                out += " caf\xc3\xa9 ";
            }
            out += "\r\n";
            break;
        }
    }
    return out;
}

// (5) Copies to the clipboard through OSC 52: a 48 KiB base64 payload after each
// short line, so every sequence spans a dozen reader chunks.
std::string ClipboardCopies()
{
    Random random;
    const char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (int i = 0; out.size() < kStreamBytes; ++i) {
        out += "copied selection " + std::to_string(i) + " to the clipboard\r\n\x1b]52;c;";
        // 48 * 1024 = 49152 payload bytes, which is exactly twelve 4096-byte chunks, so the
        // sequence always crosses chunk boundaries.
        for (int k = 0; k < 48 * 1024; ++k) out += base64[random.Below(64)];
        // BEL ends the OSC 52 sequence.
        out += "\x07";
    }
    return out;
}

// The function-local static builds all five streams on the first call, which FeedOurs or
// FeedLibvterm makes before its timed loop, so generation is never timed. The index must be 0 to
// kStreamCount - 1.
const std::string& Stream(int index)
{
    static const std::string streams[] = {PlainLog(), ColouredLog(), TuiRedraw(), Utf8Heavy(),
                                          ClipboardCopies()};
    return streams[index];
}

// Must stay in the same order as the streams array in Stream, since both are indexed by the same
// benchmark argument.
const char* const kStreamNames[] = {"plain_ascii_log", "coloured_build_log", "tui_redraw_120x40",
                                    "utf8_heavy", "osc52_clipboard"};
// Five names give 5, so DenseRange(0, 4) registers one run per stream.
constexpr int kStreamCount = int(sizeof kStreamNames / sizeof kStreamNames[0]);

void FeedOurs(benchmark::State& state)
{
    const std::string& bytes = Stream(int(state.range(0)));
    // One screen serves every iteration, so later iterations feed into a screen that already holds
    // the earlier output, as the libvterm side does.
    TerminalScreen screen;
    TerminalResizeGrid(screen, kCols, kRows);
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += kChunk) {
            TerminalFeed(screen, bytes.data() + at, std::min(kChunk, bytes.size() - at));
        }
        // Keeps the parsing work observable so the compiler cannot drop it.
        benchmark::DoNotOptimize(screen.cells.data());
    }
    // Setting the bytes processed makes the library report a bytes_per_second counter, which
    // RatioReporter reads.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel(kStreamNames[state.range(0)]);
}

// libvterm's history, kept the way ours is: copies of pushed lines, at most 6000.
struct VtermHistory {
    // A deque, so the oldest line can be dropped from the front cheaply.
    std::deque<std::vector<VTermScreenCell>> lines;
};

// Called by libvterm's screen layer for each line that scrolls off the top; returning 1 tells it
// the line was taken.
int PushLine(int cols, const VTermScreenCell* cells, void* user)
{
    auto* history = static_cast<VtermHistory*>(user);
    // At the limit the oldest line's vector is moved out and refilled, so its buffer is reused
    // rather than freed and allocated again.
    if (history->lines.size() >= size_t(TERM_SCROLLBACK_LINES)) {
        std::vector<VTermScreenCell> line = std::move(history->lines.front());
        history->lines.pop_front();
        line.assign(cells, cells + cols);
        history->lines.push_back(std::move(line));
    } else {
        history->lines.emplace_back(cells, cells + cols);
    }
    return 1;
}

void FeedLibvterm(benchmark::State& state)
{
    const std::string& bytes = Stream(int(state.range(0)));
    VTerm* vt = vterm_new(kRows, kCols);
    // UTF-8 mode, so the multibyte streams decode to characters as they do on our side.
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    VtermHistory history;
    // Zero-initialised, so only the push callback is set and every other callback stays null.
    VTermScreenCallbacks callbacks = {};
    callbacks.sb_pushline = PushLine;
    // The history is the callback's user pointer, so it must outlive vt; vterm_free runs before it
    // goes out of scope.
    vterm_screen_set_callbacks(screen, &callbacks, &history);
    // A hard reset applies the screen layer's initial state before any bytes arrive.
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += kChunk) {
            vterm_input_write(vt, bytes.data() + at, std::min(kChunk, bytes.size() - at));
        }
        benchmark::DoNotOptimize(history.lines.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel(kStreamNames[state.range(0)]);
    vterm_free(vt);
}

BENCHMARK(FeedOurs)->DenseRange(0, kStreamCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(FeedLibvterm)->DenseRange(0, kStreamCount - 1)->Unit(benchmark::kMillisecond);

// Reports as usual and keeps each run's throughput for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keys are the run names the library gives, such as "FeedOurs/2", or "FeedOurs/2_median" for
    // an aggregate of repetitions.
    std::map<std::string, double> bytesPerSecond;  // by "<function>/<stream>"

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Only runs that set bytes processed carry this counter; others are not recorded.
            auto counter = run.counters.find("bytes_per_second");
            if (counter != run.counters.end()) bytesPerSecond[run.benchmark_name()] = counter->second;
        }
    }

    // The median of repeated runs when there are repetitions, else the one run.
    double Rate(const std::string& name) const
    {
        auto median = bytesPerSecond.find(name + "_median");
        if (median != bytesPerSecond.end()) return median->second;
        auto single = bytesPerSecond.find(name);
        return single != bytesPerSecond.end() ? single->second : 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the program with 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-22s %12s %12s %8s\n", "stream", "ours MB/s", "libvterm", "ours/vt");
    for (int i = 0; i < kStreamCount; ++i) {
        double oursRate = reporter.Rate("FeedOurs/" + std::to_string(i));
        double theirsRate = reporter.Rate("FeedLibvterm/" + std::to_string(i));
        // A stream is left out of the table when either side has no rate, for example when a
        // filter ran only one side.
        if (oursRate <= 0 || theirsRate <= 0) continue;
        // Rates are shown in units of 1e6 bytes per second; ours at 400 MB/s against libvterm at
        // 200 MB/s prints 2.00x.
        std::printf("%-22s %12.1f %12.1f %7.2fx\n", kStreamNames[i], oursRate / 1e6, theirsRate / 1e6,
                    oursRate / theirsRate);
    }
    benchmark::Shutdown();
    return 0;
}
