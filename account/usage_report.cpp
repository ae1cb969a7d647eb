// The usage report after each launch: one POST of "/api/usage" on a worker
// thread while signed in. At most one report is in flight: launches made
// meanwhile wait for it, so an unreachable service costs one wait, not a
// blocked thread per launch.
#include <windows.h>

#include <process.h>

#include <atomic>

#include "account/account.h"
#include "account/account_text.h"

namespace {

// The thread's own copies, made on the user-interface thread when launching.
struct UsageReport {
    std::wstring url;
    std::wstring token;
    UsageReport* next = nullptr;
};

// Reports waiting for the one in flight, newest first.
std::atomic<UsageReport*> g_waitingReports{nullptr};
std::atomic<bool> g_reportThreadRunning{false};

UsageReport* OldestFirst(UsageReport* newestFirst) {
    UsageReport* reversed = nullptr;
    while (newestFirst) {
        UsageReport* next = newestFirst->next;
        newestFirst->next = reversed;
        reversed = newestFirst;
        newestFirst = next;
    }
    return reversed;
}

// Whether the service answered at all; the answer itself is not read.
bool SendUsageReport(const UsageReport& report) {
    DWORD status = 0;
    std::string response;
    return HttpPost(report.url, kUsageReportBody, report.token, status, response);
}

unsigned __stdcall UsagePingThreadProc(void* argument) {
    UsageReport* batch = static_cast<UsageReport*>(argument);
    // Once the service has not answered, the reports that waited meanwhile
    // would only wait out the same time-outs: they are dropped, as offline
    // reports always are.
    bool reachable = true;
    for (;;) {
        for (UsageReport* report = OldestFirst(batch); report;) {
            UsageReport* next = report->next;
            if (reachable) reachable = SendUsageReport(*report);
            delete report;
            report = next;
        }
        batch = g_waitingReports.exchange(nullptr);
        if (batch) continue;
        g_reportThreadRunning.store(false);
        // A launch between the exchange and the store saw this thread still
        // running and left its report waiting: take it unless a new thread has.
        if (!g_waitingReports.load() || g_reportThreadRunning.exchange(true)) return 0;
        batch = g_waitingReports.exchange(nullptr);
    }
}

}  // namespace

void StartUsagePing() {
    if (g_authToken.empty()) return;
    auto* report = new UsageReport{GetApiBase() + L"/api/usage", g_authToken};
    if (g_reportThreadRunning.exchange(true)) {
        report->next = g_waitingReports.load();
        while (!g_waitingReports.compare_exchange_weak(report->next, report)) {
        }
        return;
    }
    const uintptr_t thread = _beginthreadex(nullptr, 0, UsagePingThreadProc, report, 0, nullptr);
    if (thread == 0) {
        delete report;
        g_reportThreadRunning.store(false);
        return;
    }
    // Nobody waits for the report or learns its outcome.
    CloseHandle(reinterpret_cast<HANDLE>(thread));
}
