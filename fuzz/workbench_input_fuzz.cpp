// Feeds arbitrary bytes to the two readers of outside input in the Workbench: the
// metrics file's first line and the records of a directory-change read. Checks
// that the texts stay bounded and every walked change lies under the root.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "workbench/change_records.h"
#include "workbench/usage_metrics.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const UsageMetrics m = ParseUsageMetrics(bytes);
    const int64_t now = size > 0 ? int64_t(data[0]) << 30 : 0;
    Require(FormatCostText(m.costUsd).size() <= 13, "cost text");
    Require(FormatResetText(m.fiveHourResetsAt, now).size() <= 19, "reset text");
    Require(FormatResetText(m.sevenDayResetsAt, now).size() <= 19, "reset text");
    Require(FormatUsageRowText("CTX", m.ctxPercent, "").size() <= 3 + 1 + 11 + 3, "row text");
    Require(UsageBarFill(m.ctxPercent, 1000) >= 0 && UsageBarFill(m.ctxPercent, 1000) <= 1000, "bar fill");
    if (!m.loaded) Require(m.ctxPercent == -1 && m.costUsd == -1.0, "defaults when not loaded");

    ChangeNoticeBatch batch;
    const size_t walked = AppendChangeRecords(batch, L"C:\\root", data, size);
    Require(walked <= size / kChangeRecordHeaderBytes, "record count");
    Require(batch.changes.size() <= walked, "batch size");
    Require(batch.indexByKey.size() == batch.changes.size(), "batch index");
    for (const ChangeNotice& change : batch.changes) {
        Require(change.path.compare(0, 8, L"C:\\root\\") == 0, "path under the root");
        Require(change.path.size() - 8 <= size / 2, "name length");
    }
    return 0;
}
