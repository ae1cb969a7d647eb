// The usage report after each launch: one POST of "/api/usage" on a worker
// thread while signed in. At most one report is in flight: launches made
// meanwhile wait for it, so an unreachable service costs one wait, not a
// blocked thread per launch.
#include <windows.h>

#include <process.h>

#include "account/account.h"
#include "account/account_text.h"

// Test seams, null in the program: called when a launch leaves its report to
// the running sender, and when the sender has let go and is about to end.
void (*g_usageReportLeftToSender)() = nullptr;
void (*g_usageReportSenderEnding)() = nullptr;

namespace {

// The thread's own copies, made on the user-interface thread when launching.
struct UsageReport {
    std::wstring url;
    std::wstring token;
    UsageReport* next = nullptr;
};

// One lock over the waiting reports and the running flag, so a report is
// either taken by the running sender or starts a new one: whenever reports
// wait, a sender is running. Plain pointers: nothing is torn down at exit
// under a sender that is still running.
SRWLOCK g_reportLock = SRWLOCK_INIT;
UsageReport* g_firstWaiting = nullptr;  // oldest first
UsageReport* g_lastWaiting = nullptr;
bool g_reportThreadRunning = false;

// Whether the service answered at all; the answer itself is not read.
bool SendUsageReport(const UsageReport& report) {
    DWORD status = 0;
    std::string response;
    return HttpPost(report.url, kUsageReportBody, report.token, status, response);
}

unsigned __stdcall UsagePingThreadProc(void*) {
    // Once the service has not answered, the reports that waited meanwhile
    // would only wait out the same time-outs: they are dropped, as offline
    // reports always are.
    bool reachable = true;
    for (;;) {
        AcquireSRWLockExclusive(&g_reportLock);
        UsageReport* report = g_firstWaiting;
        if (!report) {
            g_reportThreadRunning = false;
            ReleaseSRWLockExclusive(&g_reportLock);
            if (g_usageReportSenderEnding) g_usageReportSenderEnding();
            return 0;
        }
        g_firstWaiting = report->next;
        if (!g_firstWaiting) g_lastWaiting = nullptr;
        ReleaseSRWLockExclusive(&g_reportLock);
        if (reachable) reachable = SendUsageReport(*report);
        delete report;
    }
}

}  // namespace

void StartUsagePing() {
    if (g_authToken.empty()) return;
    auto* report = new UsageReport{GetApiBase() + L"/api/usage", g_authToken};
    AcquireSRWLockExclusive(&g_reportLock);
    if (g_lastWaiting) {
        g_lastWaiting->next = report;
    } else {
        g_firstWaiting = report;
    }
    g_lastWaiting = report;
    const bool senderRunning = g_reportThreadRunning;
    if (!senderRunning) {
        // The new thread takes the lock only after this launch lets it go.
        const uintptr_t thread = _beginthreadex(nullptr, 0, UsagePingThreadProc, nullptr, 0, nullptr);
        if (thread != 0) {
            g_reportThreadRunning = true;
            // Nobody waits for the report or learns its outcome.
            CloseHandle(reinterpret_cast<HANDLE>(thread));
        } else {
            // No sender: the report is lost, and it was the only one waiting.
            g_firstWaiting = g_lastWaiting = nullptr;
            delete report;
        }
    }
    ReleaseSRWLockExclusive(&g_reportLock);
    if (senderRunning && g_usageReportLeftToSender) g_usageReportLeftToSender();
}
