// The usage report after a launch, counted at a local stand-in for the web
// service; and the console's ACCOUNT button around the account window.
#include <windows.h>

#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "account_test_hooks.h"
#include "account_test_support.h"
#include "console/console_state.h"
#include "console_test_support.h"

using namespace account_test;

namespace {

// An answer that arrives one byte at a time, each after a pause.
HttpDoubleReply SlowReply(unsigned pauseMs) {
    HttpDoubleReply reply = Reply(200, "{}");
    reply.pieceSize = 1;
    reply.pauseMs = pauseMs;
    return reply;
}

class UsageReport : public testing::Test {
protected:
    void SetUp() override { ResetAccount(); }
    void TearDown() override {
        g_usageReportLeftToSender = nullptr;
        g_usageReportSenderEnding = nullptr;
        ResetAccount();
    }
};

TEST_F(UsageReport, SignedOutSendsNothing) {
    HttpDouble server;
    ASSERT_TRUE(server.Start());
    WriteApiBase(server.Url(L""));
    StartUsagePing();
    Sleep(500);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(UsageReport, OnePostWithTheTokenItStartedWith) {
    SignedInService service;
    StartUsagePing();
    SignOut();  // right after the launch: the report still goes out as started
    ASSERT_EQ(service.UsageReports(1), 1u);
    const HttpDoubleRequest request = service.server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, R"({"sessions":1})");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("Authorization"), "Bearer test-token");
}

// Launches made while a report is in flight are sent after it, in order, and
// each with its own token.
TEST_F(UsageReport, ReportsWaitingForASlowAnswerAreAllSent) {
    SignedInService service;
    service.server.Queue(SlowReply(400));
    StartUsagePing();
    ASSERT_TRUE(service.server.WaitForRequests(1, 10000));
    ASSERT_TRUE(SaveAccount(L"second-token", L"bob"));
    StartUsagePing();
    ASSERT_TRUE(SaveAccount(L"third-token", L"bob"));
    StartUsagePing();
    ASSERT_EQ(service.UsageReports(3), 3u);
    const std::vector<HttpDoubleRequest> requests = service.server.Requests();
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer test-token");
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer second-token");
    EXPECT_EQ(requests[2].Header("Authorization"), "Bearer third-token");
}

// Holds each launch that leaves its report to a running sender until every
// sender started so far has ended: the latest moment a sender can still take
// the report. A report left behind then has no thread to send it.
struct HeldHandOff {
    static inline std::atomic<int> sendersStarted{0};
    static inline std::atomic<int> sendersEnded{0};
    static inline std::atomic<int> launchesHeld{0};
    static inline std::atomic<bool> waitTimedOut{false};

    static void Install() {
        sendersStarted = sendersEnded = launchesHeld = 0;
        waitTimedOut = false;
        g_usageReportSenderEnding = [] { ++sendersEnded; };
        g_usageReportLeftToSender = [] {
            ++launchesHeld;
            const ULONGLONG deadline = GetTickCount64() + 10000;
            while (sendersEnded < sendersStarted) {
                if (GetTickCount64() > deadline) {
                    waitTimedOut = true;
                    return;
                }
                Sleep(5);
            }
        };
    }
    static void Launch() {
        const int held = launchesHeld;
        StartUsagePing();
        if (launchesHeld == held) ++sendersStarted;
    }
};

TEST_F(UsageReport, NoLaunchIsLeftWithoutASender) {
    SignedInService service;
    service.server.SetDefaultReply(SlowReply(50));
    HeldHandOff::Install();
    constexpr size_t kLaunches = 8;
    for (size_t i = 0; i < kLaunches; ++i) {
        ASSERT_TRUE(SaveAccount(L"token-" + std::to_wstring(i), L"bob"));
        HeldHandOff::Launch();
    }
    EXPECT_GT(HeldHandOff::launchesHeld, 0);
    EXPECT_FALSE(HeldHandOff::waitTimedOut);
    EXPECT_EQ(service.UsageReports(kLaunches), kLaunches);
    const std::vector<HttpDoubleRequest> requests = service.server.Requests();
    for (size_t i = 0; i < std::min(kLaunches, requests.size()); ++i) {
        EXPECT_EQ(requests[i].Header("Authorization"), "Bearer token-" + std::to_string(i)) << i;
    }
}

// A service that takes each connection, reads it, and after a while closes it
// without an answer: a network that swallows requests.
class SilentService {
public:
    explicit SilentService(DWORD holdMs) : holdMs_(holdMs) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        listen(listener_, 16);
        thread_ = std::thread([this] {
            for (;;) {
                const SOCKET connection = accept(listener_, nullptr, nullptr);
                if (connection == INVALID_SOCKET) return;
                ++connections_;
                char buffer[4096];
                recv(connection, buffer, sizeof buffer, 0);
                Sleep(holdMs_);
                closesocket(connection);
            }
        });
    }
    ~SilentService() {
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }
    std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }
    int Connections() const { return connections_; }

private:
    DWORD holdMs_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Offline, launches no longer pile up threads that each wait out the time-outs:
// the reports made while one is unanswered are dropped with it.
TEST_F(UsageReport, AnUnansweredReportTakesTheWaitingOnesWithIt) {
    SilentService silent(1500);
    WriteApiBase(silent.Url());
    ASSERT_TRUE(SaveAccount(L"test-token", L"bob"));
    for (int i = 0; i < 4; ++i) {
        StartUsagePing();
        Sleep(50);
    }
    Sleep(2500);
    EXPECT_EQ(silent.Connections(), 1);
    // The next launch tries again.
    StartUsagePing();
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (silent.Connections() < 2 && GetTickCount64() < deadline) Sleep(20);
    EXPECT_EQ(silent.Connections(), 2);
    Sleep(1700);  // let the last report end before the service goes
}

// Through the console: one report per LAUNCH while signed in, none signed out.
class ConsoleAccount : public testing::Test {
protected:
    void SetUp() override { ResetAccount(); }
    void TearDown() override {
        console_test::CloseTestConsole(console_);
        ResetAccount();
    }
    void StartConsole(const std::vector<ProjectEntry>& projects) {
        console_test::WriteUnits(L"Projects", REG_MULTI_SZ, EncodeProjectRegister(projects));
        console_ = console_test::CreateTestConsole();
        ASSERT_NE(console_, nullptr);
    }
    void Launch() {
        SendMessageW(g_projectList, LB_SETSEL, TRUE, -1);
        SendMessageW(console_, WM_COMMAND, MAKEWPARAM(IDC_LAUNCH, 0), 0);
    }
    HWND console_ = nullptr;
};

TEST_F(ConsoleAccount, OneReportPerLaunchWhileSignedIn) {
    // Folders that are gone: nothing starts, yet each launch reports.
    StartConsole({{L"C:\\gone-1", L"claude"}, {L"C:\\gone-2", L"codex"}, {L"C:\\gone-3", L"aider"}});
    HttpDouble server;
    ASSERT_TRUE(server.Start());
    WriteApiBase(server.Url(L""));
    Launch();
    EXPECT_EQ(g_statusText, L"0 external session(s) launched.");
    Sleep(500);
    EXPECT_EQ(server.RequestCount(), 0u);

    ASSERT_TRUE(SaveAccount(L"test-token", L"bob"));
    Launch();
    ASSERT_TRUE(server.WaitForRequests(1, 10000));
    Launch();
    ASSERT_TRUE(server.WaitForRequests(2, 10000));
    Sleep(300);
    const std::vector<HttpDoubleRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const HttpDoubleRequest& request : requests) {
        EXPECT_EQ(request.target, "/api/usage");
        EXPECT_EQ(request.body, R"({"sessions":1})");
    }
}

TEST_F(ConsoleAccount, AccountButtonCaptionAndStatusFollowTheWindow) {
    StartConsole({});
    HttpDouble server;
    ASSERT_TRUE(server.Start());
    WriteApiBase(server.Url(L""));
    const auto pressAccount = [&] { SendMessageW(console_, WM_COMMAND, MAKEWPARAM(IDC_SHOW_ACCOUNT, 0), 0); };
    EXPECT_EQ(ButtonCaption(IDC_SHOW_ACCOUNT), L"\xD83D\xDC64 ACCOUNT");

    // Closed without signing in.
    WithAccountWindow(pressAccount, [&](HWND window) {
        EXPECT_FALSE(IsWindowEnabled(console_));
        Press(window, IDC_ACCOUNT_CLOSE);
    });
    EXPECT_EQ(g_statusText, L"Signed out (app works offline).");
    EXPECT_TRUE(IsWindowEnabled(console_));

    server.Queue(Reply(200, R"({"token":"tok-9","username":"bob"})"));
    WithAccountWindow(pressAccount, [&](HWND window) {
        Type(window, IDC_ACCOUNT_USERNAME, L"bob");
        Type(window, IDC_ACCOUNT_PASSWORD, L"p\"w\\1");
        Press(window, IDC_ACCOUNT_LOGIN);
    });
    EXPECT_EQ(g_statusText, L"Signed in as bob");
    EXPECT_EQ(ButtonCaption(IDC_SHOW_ACCOUNT), L"\xD83D\xDC64 bob");
    EXPECT_TRUE(IsWindowEnabled(console_));

    // The stats layout now; logging out there signs out.
    WithAccountWindow(pressAccount, [&](HWND window) {
        EXPECT_NE(GetDlgItem(window, IDC_ACCOUNT_STATS), nullptr);
        Press(window, IDC_ACCOUNT_LOGOUT);
    });
    EXPECT_EQ(g_statusText, L"Signed out (app works offline).");
    EXPECT_EQ(ButtonCaption(IDC_SHOW_ACCOUNT), L"\xD83D\xDC64 ACCOUNT");
    EXPECT_EQ(server.Requests()[0].body, R"({"login":"bob","password":"p\"w\\1"})");
}

}  // namespace
