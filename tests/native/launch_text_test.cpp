/*
 * Pins the text the console builds to start PowerShell. It covers apostrophe escaping for
 * single-quoted strings, the switches for a session that moves into a folder and runs a typed
 * command, Windows command-line quoting of one argument, the folder of an executable path and the
 * status lines. Two tests split the built text back with windows_command_line::SplitArguments.
 * Those tests check the arguments the started process would receive, not just the raw text.
 */
#include "console/launch_text.h"

#include <gtest/gtest.h>

#include "tests/native/windows_command_line.h"

namespace {

// Each of the four typographic single quotes is doubled, like the ASCII one. Double quotes,
// backticks and dollar signs stay as they are, since inside a single-quoted PowerShell string they
// carry no meaning.
TEST(EscapePowerShellSingleQuotes, DoublesEverySingleQuoteForm) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"C:\\work\\user's app", L"C:\\work\\user''s app"},
        {L"''", L"''''"},
        {L"a\x2018" L"b\x2019" L"c\x201A" L"d\x201B", L"a\x2018\x2018" L"b\x2019\x2019" L"c\x201A\x201A" L"d\x201B\x201B"},
        {L"\"double\" `tick` $x", L"\"double\" `tick` $x"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapePowerShellSingleQuotes(c.in), c.out) << c.in;
}

TEST(ExternalSessionParameters, MoveIntoTheFolderThenRunTheCommandUnchanged) {
    EXPECT_EQ(ExternalSessionParameters(L"C:\\work\\user's app", L"claude"),
              L"-NoExit -NoLogo -ExecutionPolicy Bypass -Command \"Set-Location -LiteralPath "
              L"'C:\\work\\user''s app'; claude\"");
    // The command is the user's own: its quotes are escaped for the command line
    // so that PowerShell receives them as typed.
    EXPECT_EQ(ExternalSessionParameters(L"D:\\p", L"a; b 'c' \"d\""),
              L"-NoExit -NoLogo -ExecutionPolicy Bypass -Command \"Set-Location -LiteralPath 'D:\\p'; a; b 'c' \\\"d\\\"\"");
}

// Backslashes matter only before a double quote or before the closing quote. n of them before a
// quote become 2n+1 followed by the quote, and n at the end become 2n. For example, a, two
// backslashes, a quote and b give a, five backslashes, a quote and b inside the outer quotes. A
// run with no quote after it keeps its backslashes.
TEST(QuoteCommandLineArgument, EscapesQuotesAndTheBackslashesBeforeThem) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"plain text", L"\"plain text\""},
        {L"", L"\"\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\tools\\", L"\"C:\\tools\\\\\""},
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"a\\b\\\\c", L"\"a\\b\\\\c\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteCommandLineArgument(c.in), c.out) << c.in;
}

// What PowerShell's command line splits into is the fixed switches and the
// script made of the folder and the command exactly as typed.
TEST(ExternalSessionParameters, SplitBackIntoTheSwitchesAndTheTypedCommand) {
    using windows_command_line::SplitArguments;
    const wchar_t* const folders[] = {L"C:\\work\\user's app", L"D:\\", L"E:\\caf\u00e9 \\x"};
    for (const wchar_t* folder : folders) {
        for (const wchar_t* command : windows_command_line::kTypedCommands) {
            const std::wstring text = ExternalSessionParameters(folder, command);
            const std::vector<std::wstring> expected = {
                L"-NoExit", L"-NoLogo", L"-ExecutionPolicy", L"Bypass", L"-Command",
                L"Set-Location -LiteralPath '" + EscapePowerShellSingleQuotes(folder) + L"'; " + command};
            EXPECT_EQ(SplitArguments(text), expected) << text;
            // Without quotes or trailing backslashes the text is the plain concatenation.
            const std::wstring_view typed = command;
            // A double quote or a trailing backslash in the command would gain added backslashes
            // from the quoting. The literal comparison therefore applies only to commands without
            // either.
            if (typed.find(L'"') == std::wstring_view::npos && (typed.empty() || typed.back() != L'\\')) {
                EXPECT_EQ(text, L"-NoExit -NoLogo -ExecutionPolicy Bypass -Command \"Set-Location -LiteralPath '" +
                                    EscapePowerShellSingleQuotes(folder) + L"'; " + command + L"\"");
            }
        }
    }
}

TEST(StatuslineInstallerParameters, SplitBackIntoTheSwitchesAndThePath) {
    // The path that ends in a backslash checks that this backslash is doubled, so that the closing
    // quote is not read as part of the path.
    for (const wchar_t* path : {L"C:\\Program Files\\Torvex\\install-statusline.ps1", L"C:\\odd\\"}) {
        const std::vector<std::wstring> expected = {L"-NoExit", L"-ExecutionPolicy", L"Bypass", L"-File", path};
        EXPECT_EQ(windows_command_line::SplitArguments(StatuslineInstallerParameters(path)), expected) << path;
    }
}

TEST(StatuslineInstallerParameters, QuoteTheScriptPath) {
    EXPECT_EQ(StatuslineInstallerParameters(L"C:\\Program Files\\Torvex\\install-statusline.ps1"),
              L"-NoExit -ExecutionPolicy Bypass -File \"C:\\Program Files\\Torvex\\install-statusline.ps1\"");
}

TEST(DirectoryOfPath, KeepsTheTextBeforeTheLastSeparator) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Program Files\\Torvex\\Torvex.exe", L"C:\\Program Files\\Torvex"},
        {L"C:\\Torvex.exe", L"C:"},
        {L"C:/apps/Torvex.exe", L"C:/apps"},
        {L"Torvex.exe", L"."},
        {L"", L"."},
        {L"\\\\?\\C:\\very\\long\\Torvex.exe", L"\\\\?\\C:\\very\\long"},
    };
    // With no separator the folder is a single dot, and either slash counts as a separator. A file
    // in a drive root keeps only the drive, with no separator after it.
    for (const auto& c : cases) EXPECT_EQ(DirectoryOfPath(c.path), c.folder) << c.path;
}

TEST(LaunchStatusTexts, AreExact) {
    EXPECT_EQ(ExternalLaunchedText(2), L"2 external session(s) launched.");
    EXPECT_EQ(WorkbenchLaunchedText(0), L"0 agent(s) started in the Workbench.");
    EXPECT_EQ(OpeningWebsiteText(L"https://x.test/"), L"Opening https://x.test/");
}

}  // namespace
