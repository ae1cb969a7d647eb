// LAUNCH, WORKBENCH, OPEN FOLDER, WEBSITE and STATUSLINE against the stand-in
// powershell.exe of the test prefix, which records each command line it gets.
#include <windows.h>

#include <shellapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "account_test_support.h"
#include "common/system_paths.h"
#include "common/utf8.h"
#include "console/launch_text.h"
#include "console_test_support.h"
#include "terminal_probe.h"
#include "test_files.h"
#include "tests/native/windows_command_line.h"
#include "workbench/workbench_state.h"

using namespace account_test;
using namespace console_test;

namespace {

// One record from the log that the recording powershell.exe appends to. Each process writes four
// lines: its command line, its working folder, its creation time and its argument list.
// ReadRecords reads them back in that order.
struct Recorded {
    std::wstring commandLine;
    std::wstring folder;
    unsigned long long created;  // the stand-in's process creation time
    std::vector<std::wstring> arguments;  // as the stand-in split its command line
};

// Each 0x1E unit starts a new argument, and any text before the first 0x1E is dropped. So
// "\x1Ea\x1Eb" gives {"a", "b"}, "\x1E\x1E" gives two empty arguments, and a line with no 0x1E
// gives no arguments at all.
std::vector<std::wstring> SplitRecordedArguments(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    for (wchar_t c : line) {
        if (c == L'\x1E') {
            arguments.emplace_back();
        } else if (!arguments.empty()) {
            arguments.back() += c;
        }
    }
    return arguments;
}

// Each test gets an empty settings key, a fresh temporary root and a log path published in
// TORVEX_FAKE_PS_LOG. TearDown removes everything that SetUp and the helpers made.
class Launcher : public testing::Test {
protected:
    void SetUp() override {
        // Cleared first so that projects from an earlier test or run cannot reach the console
        // created in StartWith.
        DeleteSettingsKey();
        root_ = MakeTempFolder(L"torvex-launcher-");
        log_ = root_ + L"\\powershell.log";
        // Set in this process's environment, where any powershell.exe the console starts finds the
        // log path to append to.
        SetEnvironmentVariableW(L"TORVEX_FAKE_PS_LOG", log_.c_str());
    }
    void TearDown() override {
        CloseTestConsole(console_);
        SetEnvironmentVariableW(L"TORVEX_FAKE_PS_LOG", nullptr);
        DeleteFileW(log_.c_str());
        // Only what MakeFolder and MakeFile registered is removed. files_ can lie outside root_,
        // as the statusline script next to the executable does.
        for (const std::wstring& folder : folders_) RemoveDirectoryW(folder.c_str());
        for (const std::wstring& file : files_) DeleteFileW(file.c_str());
        // Last, because RemoveDirectoryW removes only an empty folder, so the root must wait for
        // its children.
        RemoveDirectoryW(root_.c_str());
        DeleteSettingsKey();
    }
    // Makes a folder under root_ and queues it for TearDown. A failed CreateDirectoryW is not
    // checked: the path is returned either way.
    std::wstring MakeFolder(const std::wstring& name) {
        const std::wstring path = root_ + L"\\" + name;
        CreateDirectoryW(path.c_str(), nullptr);
        folders_.push_back(path);
        return path;
    }
    std::wstring MakeFile(const std::wstring& path) {
        // CREATE_ALWAYS leaves an empty file, truncating one that already exists. The handle is
        // closed at once because the tests need only the file's existence.
        CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        files_.push_back(path);
        return path;
    }
    // The register is written before the console exists, so the console loads it when it is
    // created. A failed ASSERT_NE returns from this helper only, and the calling test goes on.
    void StartWith(const std::vector<ProjectEntry>& projects) {
        WriteUnits(L"Projects", REG_MULTI_SZ, EncodeProjectRegister(projects));
        console_ = CreateTestConsole();
        ASSERT_NE(console_, nullptr);
    }
    void Mark(std::initializer_list<int> rows) {
        // Index -1 applies LB_SETSEL to every row. All marks are cleared first, so Mark({}) leaves
        // nothing marked and Mark({2, 1}) marks exactly rows 1 and 2.
        SendMessageW(g_projectList, LB_SETSEL, FALSE, -1);
        for (int row : rows) SendMessageW(g_projectList, LB_SETSEL, TRUE, row);
    }
    // Sent synchronously, as a button or list notification would be. code goes in the high word of
    // wParam, for example LBN_DBLCLK for a double click.
    void Command(int id, int code = 0) { SendMessageW(console_, WM_COMMAND, MAKEWPARAM(id, code), 0); }

    // The stand-ins start asynchronously: wait until `count` records are in.
    std::vector<Recorded> WaitForRecords(size_t count, DWORD timeoutMs = 15000) {
        // Polls every 50 ms until at least count records are in or the deadline passes. It returns
        // whatever was read, which can be fewer or more than count, so callers assert the size
        // themselves.
        std::vector<Recorded> records;
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        do {
            records = ReadRecords();
            if (records.size() >= count) break;
            Sleep(50);
        } while (GetTickCount64() < deadline);
        return records;
    }
    // The records in start order: the stand-ins race to the log file, but each
    // ShellExecuteW returns only after its process was created.
    std::vector<Recorded> ReadRecords() {
        // Opened in binary so that no newline translation changes the text. A log that does not
        // exist yet reads as no records.
        std::ifstream in(WideToUtf8(log_), std::ios::binary);
        std::vector<Recorded> records;
        std::string commandLine, folder, created, arguments;
        // A record counts only once all four of its lines can be read. A record still being
        // written is skipped until a later read.
        while (std::getline(in, commandLine) && std::getline(in, folder) && std::getline(in, created) &&
               std::getline(in, arguments)) {
            // std::stoull throws if the creation line is not a number, which ends the test with an
            // exception.
            records.push_back({Utf8ToWide(commandLine), Utf8ToWide(folder), std::stoull(created),
                               SplitRecordedArguments(Utf8ToWide(arguments))});
        }
        // stable_sort keeps log order among equal creation times. Starts that fall on the same
        // time therefore keep the order in which they were logged.
        std::stable_sort(records.begin(), records.end(),
                         [](const Recorded& a, const Recorded& b) { return a.created < b.created; });
        return records;
    }

    HWND console_ = nullptr;
    std::wstring root_, log_;
    std::vector<std::wstring> folders_, files_;
};

// The parameters as the program received them: its command line after its own path.
std::wstring ParametersOf(const std::wstring& commandLine) {
    const std::wstring powershell = SystemPowerShellPath();
    // Skips past the first "powershell.exe", then a closing quote if the path was quoted, then any
    // blanks. For example, "\"C:\\x\\powershell.exe\"  -NoExit" gives "-NoExit".
    size_t at = commandLine.find(L"powershell.exe");
    // A line without the program name returns a marker text. It fails every comparison and shows
    // the line that was received.
    if (at == std::wstring::npos) return L"<no powershell.exe in " + commandLine + L">";
    at += wcslen(L"powershell.exe");
    if (at < commandLine.size() && commandLine[at] == L'"') ++at;
    while (at < commandLine.size() && commandLine[at] == L' ') ++at;
    return commandLine.substr(at);
}

// Four rows are marked, but only the two existing folders start a session. The missing folder and
// the row whose path is a file are skipped without stopping the launch.
TEST_F(Launcher, ExternalModeStartsEachExistingFolder) {
    const std::wstring a = MakeFolder(L"alpha");
    const std::wstring gone = root_ + L"\\gone";
    const std::wstring c = MakeFolder(L"user's app");
    const std::wstring file = MakeFile(root_ + L"\\a-file.exe");
    StartWith({{a, L"claude"}, {gone, L"codex"}, {c, L"aider --yes"}, {file, L"claude"}});
    SignedInService service;
    Mark({0, 1, 2, 3});
    Command(IDC_LAUNCH);
    EXPECT_EQ(g_statusText, L"2 external session(s) launched.");
    // One usage report is expected for the whole launch, not one per session.
    EXPECT_EQ(service.UsageReports(1), 1u);

    std::vector<Recorded> records = WaitForRecords(2);
    Sleep(500);  // a stray third start would have recorded by now
    records = ReadRecords();
    // Exactly two: neither the missing folder nor the file path started a process.
    ASSERT_EQ(records.size(), 2u);
    // Records are sorted by creation time, so record 0 must be row 0 and record 1 must be row 2.
    // This relies on sessions being started in row order.
    EXPECT_EQ(ParametersOf(records[0].commandLine), ExternalSessionParameters(a, L"claude"));
    EXPECT_EQ(ParametersOf(records[1].commandLine), ExternalSessionParameters(c, L"aider --yes"));
    // The apostrophe in "user's app" appears doubled inside the single-quoted -LiteralPath, which
    // is how PowerShell escapes a quote in a single-quoted string.
    EXPECT_NE(records[1].commandLine.find(L"-LiteralPath '" + root_ + L"\\user''s app'; aider --yes\""),
              std::wstring::npos);
}

// The stand-in splits its command line as PowerShell does: each typed command
// arrives as the one -Command argument, quotes and trailing backslashes intact.
TEST_F(Launcher, TypedCommandsReachPowerShellAsTyped) {
    const std::wstring folder = MakeFolder(L"user's app");
    std::vector<ProjectEntry> projects;
    std::vector<std::vector<std::wstring>> expected;
    for (const wchar_t* command : windows_command_line::kTypedCommands) {
        // Every row uses the same folder, one row per typed command, so only the commands differ
        // between records.
        projects.push_back({folder, command});
        // The whole "Set-Location ...; command" text must arrive as a single -Command argument
        // after the four fixed switches.
        expected.push_back({L"-NoExit", L"-NoLogo", L"-ExecutionPolicy", L"Bypass", L"-Command",
                            L"Set-Location -LiteralPath '" + root_ + L"\\user''s app'; " + command});
    }
    StartWith(projects);
    // Index -1 marks every row at once.
    SendMessageW(g_projectList, LB_SETSEL, TRUE, -1);
    Command(IDC_LAUNCH);
    EXPECT_EQ(g_statusText, ExternalLaunchedText(static_cast<int>(projects.size())));
    const std::vector<Recorded> records = WaitForRecords(projects.size());
    ASSERT_EQ(records.size(), projects.size());
    // Starts close together may share a creation time: compare as sets.
    std::vector<std::vector<std::wstring>> received;
    for (const Recorded& record : records) received.push_back(record.arguments);
    // Both sides are sorted so that records sharing a creation time cannot fail the comparison by
    // order alone.
    std::sort(received.begin(), received.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
}

// The native tests split with windows_command_line::SplitArguments; here it
// must agree with the system's own splitting.
TEST(WindowsCommandLine, SplitsAsCommandLineToArgvW) {
    // Edge cases of the splitting rules: doubled quotes, an empty quoted argument, backslashes
    // before a quote, tabs as separators and a trailing backslash.
    std::vector<std::wstring> texts = {L"a\"\"b \"c\"\"d\"", L"\"\" x", L"a\\\\b \"c\\\\\" d", L"\ta \t b\t",
                                       L"x\\\\\\\"y z\\"};
    // "D:\\" makes the generated parameters carry a folder that ends in a backslash. The other
    // folder carries an apostrophe.
    for (const wchar_t* folder : {L"C:\\work\\user's app", L"D:\\"}) {
        for (const wchar_t* command : windows_command_line::kTypedCommands) {
            texts.push_back(ExternalSessionParameters(folder, command));
        }
        texts.push_back(StatuslineInstallerParameters(std::wstring(folder) + L"\\install-statusline.ps1"));
    }
    for (const std::wstring& text : texts) {
        // A program name is put in front because CommandLineToArgvW parses the first token by
        // different rules. Element 0 is then dropped from the comparison.
        const std::wstring commandLine = L"powershell.exe " + text;
        int count = 0;
        wchar_t** split = CommandLineToArgvW(commandLine.c_str(), &count);
        ASSERT_NE(split, nullptr);
        const std::vector<std::wstring> system(split + 1, split + count);
        // The array comes from one allocation owned by the caller, so a single LocalFree releases
        // it.
        LocalFree(split);
        EXPECT_EQ(windows_command_line::SplitArguments(text), system) << text;
    }
}

// Even when no session starts, the launch still sends its one usage report.
TEST_F(Launcher, AllFoldersGoneStillStartsTheUsageReport) {
    StartWith({{root_ + L"\\gone1", L"claude"}, {root_ + L"\\gone2", L"claude"}});
    SignedInService service;
    Mark({0, 1});
    Command(IDC_LAUNCH);
    EXPECT_EQ(g_statusText, L"0 external session(s) launched.");
    EXPECT_EQ(service.UsageReports(1), 1u);
}

// A double click on the project list, sent as LBN_DBLCLK, takes the same path as the LAUNCH
// button.
TEST_F(Launcher, DoubleClickLaunchesLikeLaunch) {
    const std::wstring a = MakeFolder(L"alpha");
    StartWith({{a, L"claude"}});
    Mark({0});
    Command(IDC_PROJECT_LIST, LBN_DBLCLK);
    EXPECT_EQ(g_statusText, L"1 external session(s) launched.");
    const std::vector<Recorded> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(ParametersOf(records[0].commandLine), ExternalSessionParameters(a, L"claude"));
}

// Each of the three commands refuses with its own text. None of them sends a usage report or opens
// the Workbench.
TEST_F(Launcher, NothingMarkedTexts) {
    StartWith({{root_, L"claude"}});
    Mark({});
    SignedInService service;
    Command(IDC_LAUNCH);
    EXPECT_EQ(g_statusText, L"Mark one or more projects in the list first.");
    Command(IDC_WORKBENCH_BUTTON);
    EXPECT_EQ(g_statusText, L"Mark a project to open in the Workbench.");
    Command(IDC_OPEN_FOLDER);
    EXPECT_EQ(g_statusText, L"Mark a project to open.");
    EXPECT_EQ(service.UsageReports(0), 0u);
    EXPECT_EQ(g_workbenchWnd, nullptr);
}

// The real Workbench opens: one window owned by the console, rooted at the
// first marked row, a tab per marked row whose shell starts in the row's folder
// and is typed the row's command (the stand-in prints its folder and echoes
// every input byte in hex).
TEST_F(Launcher, WorkbenchModeOpensATabPerMarkedRow) {
    const std::wstring p0 = MakeFolder(L"p0");
    const std::wstring p1 = MakeFolder(L"p1");
    const std::wstring p2 = MakeFolder(L"p2");
    StartWith({{p0, L"claude"}, {p1, L"codex"}, {p2, L"aider"}});
    // The run-in-Workbench toggle is switched on before anything is marked, so the following
    // LAUNCH goes to the Workbench.
    Command(IDC_RUN_IN_WORKBENCH);
    SignedInService service;
    Mark({0, 2});
    Command(IDC_LAUNCH);
    EXPECT_EQ(g_statusText, L"2 agent(s) started in the Workbench.");
    EXPECT_EQ(service.UsageReports(1), 1u);
    ASSERT_NE(g_workbenchWnd, nullptr);
    EXPECT_EQ(GetWindow(g_workbenchWnd, GW_OWNER), console_);
    // The root is the first marked row, p0. Row 1 is not marked and gets no tab.
    EXPECT_EQ(g_rootFolder, p0);
    ASSERT_EQ(g_tabs.size(), 2u);
    // The tab opened last is the active one. Only its terminal is visible, as the final checks
    // confirm.
    EXPECT_EQ(g_activeTab, 1);
    const std::wstring expectedFolders[] = {p0, p2};
    const std::wstring expectedCommands[] = {L"claude", L"aider"};
    // The hex echo expected from each tab's shell once its command has been typed. It proves the
    // command text reached the terminal unchanged.
    const std::wstring expectedEcho[] = {L"63 6C 61 75 64 65 0D", L"61 69 64 65 72 0D"};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g_tabs[i].folder, expectedFolders[i]);
        EXPECT_EQ(g_tabs[i].command, expectedCommands[i]);
        EXPECT_EQ(g_tabs[i].label, expectedCommands[i]);
        const HWND terminal = g_tabs[i].terminal;
        // PumpUntil keeps messages flowing so the terminal can draw. The failure message names the
        // tab.
        EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"cwd=" + expectedFolders[i]); }))
            << "tab " << i;
        EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, expectedEcho[i]); })) << "tab " << i;
    }
    EXPECT_TRUE(IsWindowVisible(g_tabs[1].terminal));
    EXPECT_FALSE(IsWindowVisible(g_tabs[0].terminal));
}

TEST_F(Launcher, WorkbenchButtonOpensTheLowestMarkedRowWithoutAutorun) {
    const std::wstring p0 = MakeFolder(L"p0");
    const std::wstring p1 = MakeFolder(L"p1");
    const std::wstring p2 = MakeFolder(L"p2");
    StartWith({{p0, L"claude"}, {p1, L"codex"}, {p2, L"aider"}});
    // Marked in reverse order, yet row 1, the lowest marked row, is the one that opens.
    Mark({2, 1});
    // Seeded so the test can show that the button leaves the status text untouched.
    g_statusText = L"kept";
    SignedInService service;
    Command(IDC_WORKBENCH_BUTTON);  // the toggle is off: still the Workbench
    ASSERT_NE(g_workbenchWnd, nullptr);
    EXPECT_EQ(g_rootFolder, p1);
    ASSERT_EQ(g_tabs.size(), 1u);
    EXPECT_EQ(g_tabs[0].command, L"codex");
    // Focus goes to the chat input, not to the terminal.
    EXPECT_EQ(GetFocus(), g_chatInput);
    // A plain shell: the command is not typed.
    const HWND terminal = g_tabs[0].terminal;
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"cwd=" + p1); }));
    // Gives a typed command time to echo before the check that it never arrived.
    PumpFor(300);
    EXPECT_FALSE(ScreenHas(terminal, L"63 6F 64 65 78"));
    EXPECT_EQ(g_statusText, L"kept");
    // Opening through the button is not a launch, so no usage report is sent.
    EXPECT_EQ(service.UsageReports(0), 0u);

    // Again on the open Workbench: it only comes to the front.
    const HWND workbench = g_workbenchWnd;
    // A different row is marked, yet the open Workbench keeps its window, its single tab and its
    // root p1.
    Mark({0});
    Command(IDC_WORKBENCH_BUTTON);
    EXPECT_EQ(g_workbenchWnd, workbench);
    EXPECT_EQ(g_tabs.size(), 1u);
    EXPECT_EQ(g_rootFolder, p1);
}

TEST_F(Launcher, StatuslineInstaller) {
    // The installer is looked up next to the executable. It is deleted first so the missing-script
    // case runs before the script exists.
    const std::wstring script = GetExecutableDirectory() + L"\\install-statusline.ps1";
    DeleteFileW(script.c_str());
    StartWith({});
    Command(IDC_STATUSLINE);
    EXPECT_EQ(g_statusText, L"install-statusline.ps1 not found next to the app.");

    // Registered in files_, so TearDown deletes it again.
    MakeFile(script);
    Command(IDC_STATUSLINE);
    EXPECT_EQ(g_statusText, L"Statusline installer launched.");
    const std::vector<Recorded> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    // The script path is passed quoted, as one -File argument.
    EXPECT_EQ(ParametersOf(records[0].commandLine),
              L"-NoExit -ExecutionPolicy Bypass -File \"" + script + L"\"");
}

// Both a path to a file and a path that does not exist are refused with "Not a folder:".
TEST_F(Launcher, OpenFolderRefusesAPathThatIsNotAFolder) {
    const std::wstring file = MakeFile(root_ + L"\\a-program.exe");
    StartWith({{file, L"claude"}, {root_ + L"\\gone", L"claude"}});
    Mark({0});
    Command(IDC_OPEN_FOLDER);
    EXPECT_EQ(g_statusText, L"Not a folder: " + file);
    Mark({1});
    Command(IDC_OPEN_FOLDER);
    EXPECT_EQ(g_statusText, L"Not a folder: " + root_ + L"\\gone");
    // Gives a wrongly started process time to reach the log. The empty log then shows that nothing
    // was opened.
    Sleep(300);
    EXPECT_TRUE(ReadRecords().empty());
}

TEST_F(Launcher, WebsiteOpensTheConfiguredPage) {
    // A program path stands in for the page: the shell's "open" then runs the
    // stand-in, which proves the address reached the shell unchanged.
    const std::wstring page = SystemPowerShellPath();
    // A REG_SZ value with an explicit terminator unit, read when the console is created.
    WriteUnits(L"WebsiteUrl", REG_SZ, page + L'\0');
    StartWith({});
    EXPECT_EQ(g_websiteUrl, page);
    Command(IDC_WEBSITE);
    EXPECT_EQ(g_statusText, L"Opening " + page);
    EXPECT_EQ(WaitForRecords(1).size(), 1u);
}

TEST_F(Launcher, WebsiteReportsAPageTheShellCannotOpen) {
    StartWith({});
    // With no WebsiteUrl value stored, the console keeps kPlaceholderWebsiteUrl.
    EXPECT_EQ(g_websiteUrl, kPlaceholderWebsiteUrl);
    // Set directly to a file that does not exist, so the shell's open fails and its failure text
    // is shown.
    g_websiteUrl = root_ + L"\\no-such-page.html";
    Command(IDC_WEBSITE);
    EXPECT_EQ(g_statusText, L"Could not open " + g_websiteUrl);
}

}  // namespace
