/*
 * Tests the uninstaller's pure rules: reading its command line, splitting and normalising folder
 * paths, deciding whether a folder may be removed, naming and recognising its temporary copy, and
 * building the relaunch and self-delete command lines. CheckInstallFolder receives a FolderFacts
 * holding the candidate folder, the known folders, the recorded install location, whether the
 * folder holds the main program and an optional case-folding function. It returns a FolderVerdict
 * and can also hand back the normalised folder. Most tests loop over a table of literal inputs and
 * print the input with each failure.
 */
#include "uninstall/uninstall_rules.h"

#include <gtest/gtest.h>

namespace {

// Options match only as whole, exact arguments. "/quiet" and "-quiet" count, while other letter
// case, doubled dashes, a missing prefix or a trailing space are ignored rather than rejected.
// "--from-temp" takes the next argument as the folder even when it looks like an option, and
// leaves the folder empty when nothing follows.
TEST(ParseUninstallArgs, ReadsOptionsWholeAndCaseSensitively) {
    const struct {
        std::vector<std::wstring> args;
        bool quiet;
        bool fromTemp;
        const wchar_t* folder;
    } cases[] = {
        {{}, false, false, L""},
        {{L"/quiet"}, true, false, L""},
        {{L"-quiet"}, true, false, L""},
        {{L"/Quiet", L"--quiet", L"quiet", L"/quiet "}, false, false, L""},
        {{L"--from-temp", L"C:\\Apps\\Torvex"}, false, true, L"C:\\Apps\\Torvex"},
        {{L"--from-temp", L"C:\\Apps\\Torvex", L"/quiet"}, true, true, L"C:\\Apps\\Torvex"},
        {{L"/quiet", L"--from-temp", L"C:\\Apps\\Torvex"}, true, true, L"C:\\Apps\\Torvex"},
        // The folder is consumed whatever it says.
        {{L"--from-temp", L"/quiet"}, false, true, L"/quiet"},
        {{L"--from-temp"}, false, true, L""},
        {{L"x", L"--from-temp", L"D:\\a", L"-quiet", L"-quiet"}, true, true, L"D:\\a"},
    };
    for (const auto& c : cases) {
        const UninstallArgs parsed = ParseUninstallArgs(c.args);
        // A failure is labelled by its first argument, and an empty list shows as "(none)".
        const std::wstring joined = c.args.empty() ? L"(none)" : c.args.front() + L" ...";
        EXPECT_EQ(parsed.quiet, c.quiet) << joined;
        EXPECT_EQ(parsed.fromTemp, c.fromTemp) << joined;
        EXPECT_EQ(parsed.folder, c.folder) << joined;
    }
}

// Either slash counts as a separator, and a drive root keeps only "C:" with no separator. With no
// separator at all, ParentFolder gives the empty string and LeafName gives back the whole input.
TEST(ParentFolder, TextBeforeTheLastSeparatorOrNothing) {
    EXPECT_EQ(ParentFolder(L"C:\\Apps\\Torvex\\uninstall.exe"), L"C:\\Apps\\Torvex");
    EXPECT_EQ(ParentFolder(L"C:/Apps/uninstall.exe"), L"C:/Apps");
    EXPECT_EQ(ParentFolder(L"C:\\uninstall.exe"), L"C:");
    EXPECT_EQ(ParentFolder(L"uninstall.exe"), L"");
    EXPECT_EQ(ParentFolder(L""), L"");
    EXPECT_EQ(LeafName(L"C:\\Temp\\TorvexUninstall-00000001"), L"TorvexUninstall-00000001");
    EXPECT_EQ(LeafName(L"plain"), L"plain");
}

// Only fully qualified drive or UNC paths are accepted. Forward slashes become backslashes,
// doubled separators collapse, "." and ".." resolve, and the "\\?\" and "\\?\UNC\" prefixes are
// stripped. Trailing separators are dropped except after a drive letter. Relative, drive-relative
// and driveless rooted paths are refused, as are ".." above the root, device namespaces and a bare
// server. So are segments ending in a dot or space, and wildcard, colon, quote or control
// characters.
TEST(NormaliseFolderPath, MakesAbsolutePathsCanonicalAndRefusesTheRest) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;  // nullptr: refused
        bool root;
    } cases[] = {
        {L"C:\\Apps\\Torvex", L"C:\\Apps\\Torvex", false},
        {L"C:/Apps//Torvex/", L"C:\\Apps\\Torvex", false},
        {L"C:\\Apps\\.\\x\\..\\Torvex\\\\", L"C:\\Apps\\Torvex", false},
        {L"c:\\", L"c:\\", true},
        {L"C:\\Apps\\..", L"C:\\", true},
        {L"\\\\?\\C:\\Apps\\Torvex", L"C:\\Apps\\Torvex", false},
        {L"\\\\server\\share\\Torvex", L"\\\\server\\share\\Torvex", false},
        {L"\\\\server\\share\\", L"\\\\server\\share", true},
        {L"\\\\?\\UNC\\server\\share\\T", L"\\\\server\\share\\T", false},
        {L"", nullptr, false},
        {L".", nullptr, false},
        {L"..\\Torvex", nullptr, false},
        {L"Torvex", nullptr, false},
        {L"C:", nullptr, false},
        {L"C:Torvex", nullptr, false},
        {L"\\Apps\\Torvex", nullptr, false},
        {L"C:\\..", nullptr, false},
        {L"C:\\Apps\\..\\..\\Windows", nullptr, false},
        {L"\\\\.\\C:\\Apps", nullptr, false},
        {L"\\\\?\\GLOBALROOT\\Device", nullptr, false},
        {L"\\\\server", nullptr, false},
        {L"\\\\server\\..\\x", nullptr, false},
        {L"C:\\Apps\\Torvex.", nullptr, false},
        {L"C:\\Apps\\Torvex \\x", nullptr, false},
        {L"C:\\Apps\\Tor*vex", nullptr, false},
        {L"C:\\Apps\\file.txt:stream", nullptr, false},
        {L"C:\\Apps\\\"Torvex\"", nullptr, false},
        {L"C:\\Apps\\a\tb", nullptr, false},
    };
    for (const auto& c : cases) {
        // out and root start at values no valid result has, so a passing case proves both were
        // written. For refused input they are not checked.
        std::wstring out = L"unchanged";
        bool root = !c.root;
        const bool ok = NormaliseFolderPath(c.in, out, &root);
        EXPECT_EQ(ok, c.out != nullptr) << c.in;
        if (ok && c.out) {
            EXPECT_EQ(out, c.out) << c.in;
            EXPECT_EQ(root, c.root) << c.in;
        }
    }
}

// The rule that decides whether the uninstaller may remove a folder.
class InstallFolderRule : public testing::Test {
protected:
    // Builds the facts for one case, always with the fixture's known folders.
    FolderVerdict Check(const wchar_t* folder, bool holdsMainProgram = false, const wchar_t* installLocation = L"") {
        FolderFacts facts;
        facts.folder = folder;
        facts.knownFolders = known_;
        facts.installLocation = installLocation;
        facts.holdsMainProgram = holdsMainProgram;
        return CheckInstallFolder(facts);
    }
    // Entries may carry a trailing separator, be empty or fail to parse as paths. The cases below
    // show such entries do not disturb the verdict for other folders.
    std::vector<std::wstring> known_ = {
        L"C:\\Users\\ann",
        L"C:\\Users\\ann\\Desktop",
        L"C:\\Users\\ann\\Documents",
        L"C:\\Users\\ann\\Downloads",
        L"C:\\Program Files",
        L"C:\\Windows",
        L"D:\\Data\\Ann's Music\\",
        L"",              // a lookup that failed
        L"not a path",    // nor does a broken one stop the check
    };
};

// A drive root is refused even when it holds the main program and matches the install location,
// and a known folder wins over a matching location. Known folders match in any letter case or
// spelling, and so does every folder above one. Ancestry goes by whole segments, so a mere name
// prefix does not count.
TEST_F(InstallFolderRule, RefusesEverythingThatIsNotAProvenInstallation) {
    const struct {
        const wchar_t* folder;
        bool holdsMainProgram;
        const wchar_t* installLocation;
        FolderVerdict verdict;
    } cases[] = {
        {L"", true, L"", FolderVerdict::NoFolder},
        {L"C:\\", true, L"C:\\", FolderVerdict::DriveRoot},
        {L"C:", true, L"", FolderVerdict::NotAbsolute},
        {L"c:/", true, L"", FolderVerdict::DriveRoot},
        {L"\\\\server\\share", true, L"", FolderVerdict::DriveRoot},
        {L".", true, L"", FolderVerdict::NotAbsolute},
        {L"Torvex", true, L"", FolderVerdict::NotAbsolute},
        {L"..\\Torvex", true, L"", FolderVerdict::NotAbsolute},
        {L"\\Torvex", true, L"", FolderVerdict::NotAbsolute},
        // Known folders, in any spelling, and the folders above them.
        {L"C:\\Users\\ann", true, L"C:\\Users\\ann", FolderVerdict::KnownFolder},
        {L"c:\\users\\ANN\\downloads\\", true, L"", FolderVerdict::KnownFolder},
        {L"C:\\Users\\ann\\Downloads\\x\\..", true, L"", FolderVerdict::KnownFolder},
        {L"C:\\Users", true, L"", FolderVerdict::KnownFolder},
        {L"C:\\Program Files", true, L"", FolderVerdict::KnownFolder},
        {L"C:\\WINDOWS", true, L"", FolderVerdict::KnownFolder},
        {L"D:\\Data", true, L"", FolderVerdict::KnownFolder},
        // Neither proof.
        {L"C:\\Users\\ann\\Downloads\\Torvex", false, L"", FolderVerdict::NotInstallation},
        {L"C:\\Apps\\Torvex", false, L"C:\\Apps\\Other", FolderVerdict::NotInstallation},
        {L"C:\\Apps\\Torvex", false, L"Torvex", FolderVerdict::NotInstallation},
        // A name prefix of a known folder is not above it.
        {L"C:\\Users\\an", false, L"", FolderVerdict::NotInstallation},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Check(c.folder, c.holdsMainProgram, c.installLocation), c.verdict) << c.folder;
    }
}

// Either proof is enough: the main program inside the folder, or a recorded install location equal
// to it after normalisation and case folding. A sibling whose name extends a known folder's name
// is neither that folder nor above it.
TEST_F(InstallFolderRule, AcceptsAFolderHoldingTorvexOrTheRecordedLocation) {
    const struct {
        const wchar_t* folder;
        bool holdsMainProgram;
        const wchar_t* installLocation;
    } cases[] = {
        {L"C:\\Users\\ann\\AppData\\Local\\Programs\\Torvex", true, L""},
        {L"C:\\Program Files\\Torvex", true, L""},
        {L"C:\\Users\\ann\\Downloads\\Torvex", true, L""},
        {L"C:\\Apps\\Torvex", false, L"C:\\Apps\\Torvex"},
        {L"C:\\Apps\\Torvex", false, L"c:/apps/torvex/"},
        {L"C:/Apps/Sub/../Torvex", false, L"\\\\?\\C:\\Apps\\Torvex"},
        {L"C:\\Users\\annie", true, L""},
    };
    // The facts are built here rather than through Check because the normalised folder is also
    // wanted.
    for (const auto& c : cases) {
        std::wstring normalised;
        FolderFacts facts;
        facts.folder = c.folder;
        facts.knownFolders = known_;
        facts.installLocation = c.installLocation;
        facts.holdsMainProgram = c.holdsMainProgram;
        EXPECT_EQ(CheckInstallFolder(facts, &normalised), FolderVerdict::Installation) << c.folder;
        // On acceptance the rule reports the canonical form of the folder's own spelling, the same
        // as NormaliseFolderPath gives, not the install location's.
        std::wstring expected;
        ASSERT_TRUE(NormaliseFolderPath(c.folder, expected));
        EXPECT_EQ(normalised, expected);
    }
}

// With no fold function only ASCII letters are folded, so the accented capital and small letters
// stay different. The folder is then unrelated to the known one and is accepted for holding the
// main program.
TEST_F(InstallFolderRule, UsesTheCallersCaseFolding) {
    known_ = {L"C:\\Users\\\x00C9lise"};
    FolderFacts facts;
    facts.folder = L"C:\\Users\\\x00E9lise";
    facts.knownFolders = known_;
    facts.holdsMainProgram = true;
    EXPECT_EQ(CheckInstallFolder(facts), FolderVerdict::Installation);  // ASCII folding leaves them apart
    // Maps the small accented letter to its capital on top of ASCII folding, which makes the two
    // paths equal.
    facts.fold = [](std::wstring_view text) {
        std::wstring folded = FoldAscii(text);
        for (wchar_t& c : folded) {
            if (c == L'\x00E9') c = L'\x00C9';
        }
        return folded;
    };
    EXPECT_EQ(CheckInstallFolder(facts), FolderVerdict::KnownFolder);
}

// The name is a fixed prefix plus the number as eight zero-padded uppercase hex digits. A path is
// a temporary copy only when it lies directly in such a folder, which lies directly under the temp
// folder, compared without regard to case. A seven-digit name, an extra level, another parent or
// an empty temp folder all fail.
TEST(TemporaryCopy, NamesItsPrivateFolderAndRecognisesOnlyThat) {
    EXPECT_EQ(TemporaryFolderName(0x0123ABCDu), L"TorvexUninstall-0123ABCD");
    EXPECT_EQ(TemporaryFolderName(0), L"TorvexUninstall-00000000");
    const wchar_t* temp = L"C:\\Users\\ann\\AppData\\Local\\Temp\\";
    EXPECT_TRUE(IsTemporaryCopyPath(L"C:\\Users\\ann\\AppData\\Local\\Temp\\TorvexUninstall-0123ABCD\\uninstall.exe", temp));
    EXPECT_TRUE(IsTemporaryCopyPath(L"c:\\users\\ann\\appdata\\local\\temp\\TorvexUninstall-0123ABCD\\uninstall.exe", temp));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\Apps\\Torvex\\uninstall.exe", temp));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\Users\\ann\\AppData\\Local\\Temp\\uninstall.exe", temp));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\Users\\ann\\AppData\\Local\\Temp\\TorvexUninstall-0123ABC\\uninstall.exe", temp));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\Users\\ann\\AppData\\Local\\Temp\\x\\TorvexUninstall-0123ABCD\\uninstall.exe", temp));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\Apps\\TorvexUninstall-0123ABCD\\uninstall.exe", temp));
    EXPECT_FALSE(IsTemporaryCopyPath(L"TorvexUninstall-0123ABCD\\uninstall.exe", L""));
}

// The folder is always wrapped in double quotes, even without spaces, and /quiet is appended only
// when asked.
TEST(RelaunchParameters, QuoteTheFolderAndPassQuiet) {
    EXPECT_EQ(RelaunchParameters(L"C:\\Program Files\\Torvex", false), L"--from-temp \"C:\\Program Files\\Torvex\"");
    EXPECT_EQ(RelaunchParameters(L"C:\\Apps\\Torvex", true), L"--from-temp \"C:\\Apps\\Torvex\" /quiet");
}

// The command pauses with a ping to the loopback address, force-deletes the quoted executable with
// its output discarded, then removes the folder by its bare name. A path holding a quote, percent
// sign, caret, ampersand, pipe, redirection, exclamation mark or newline is refused, and so is an
// empty path.
TEST(SelfDeleteParameters, QuoteThePathAndRefuseWhatCmdWouldRead) {
    std::wstring out;
    ASSERT_TRUE(SelfDeleteParameters(L"C:\\Users\\Ann Lee\\Temp\\TorvexUninstall-0000000A\\uninstall.exe",
                                     L"TorvexUninstall-0000000A", out));
    EXPECT_EQ(out, L"/d /c ping 127.0.0.1 -n 2 >nul & del /f /q "
                   L"\"C:\\Users\\Ann Lee\\Temp\\TorvexUninstall-0000000A\\uninstall.exe\" >nul 2>&1 & "
                   L"rmdir TorvexUninstall-0000000A");
    for (const wchar_t* path : {L"C:\\a\"b\\u.exe", L"C:\\%TEMP%\\u.exe", L"C:\\a^b\\u.exe", L"C:\\a&b\\u.exe",
                                L"C:\\a|b\\u.exe", L"C:\\a>b\\u.exe", L"C:\\a!b\\u.exe", L"C:\\a\nb\\u.exe", L""}) {
        EXPECT_FALSE(SelfDeleteParameters(path, L"TorvexUninstall-0000000A", out)) << path;
    }
    // Only our own folder name goes unquoted.
    for (const wchar_t* name : {L"", L"..", L"TorvexUninstall-0000000a", L"TorvexUninstall-0000000A & x", L"Temp"}) {
        // The folder name goes in unquoted, so only the exact generated form passes. An empty
        // name, "..", lowercase hex, extra text or any other name is refused.
        EXPECT_FALSE(SelfDeleteParameters(L"C:\\Temp\\u.exe", name, out)) << name;
    }
}

}  // namespace
