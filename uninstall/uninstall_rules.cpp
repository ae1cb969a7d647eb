/*
 * Holds the uninstaller's rules that make no operating-system calls: reading its arguments,
 * turning an absolute folder path into one canonical text, judging whether a folder may be
 * removed, and building the command lines for the removal run and the self-delete step.
 * NormaliseFolderPath is the shared step: CheckInstallFolder and IsTemporaryCopyPath run both
 * sides of every comparison through it and then through one fold function. IsTemporaryFolderName
 * accepts the form TemporaryFolderName produces, the prefix and eight upper-case hex digits.
 */
#include "uninstall/uninstall_rules.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Characters no file or folder name can hold.
bool IsValidNameCharacter(wchar_t c) {
    if (c < 0x20) return false;
    switch (c) {
    case L'<': case L'>': case L':': case L'"': case L'|': case L'?': case L'*':
        return false;
    default:
        return true;
    }
}

// Appends the segments of `rest` to `segments`, resolving "." and "..".
bool AppendSegments(std::wstring_view rest, std::vector<std::wstring_view>& segments) {
    size_t start = 0;
    // The loop runs while start <= size so the text after the last '\' is visited too; "a\\b\"
    // yields "a", "", "b", "", and skipping the empty ones collapses repeated and trailing
    // separators.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && rest[end] != L'\\') ++end;
        const std::wstring_view segment = rest.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == L".") continue;
        if (segment == L"..") {
            // A ".." with nothing left to remove would climb above the drive or share root, so the
            // whole path is refused rather than clamped.
            if (segments.empty()) return false;
            segments.pop_back();
            continue;
        }
        for (wchar_t c : segment) {
            if (!IsValidNameCharacter(c)) return false;
        }
        if (segment.back() == L'.' || segment.back() == L' ') return false;
        segments.push_back(segment);
    }
    return true;
}

// Splits "\\server\share\rest" (separators already '\'); false when either name is missing or invalid.
bool SplitShare(std::wstring_view path, std::wstring& root, std::wstring_view& rest) {
    // Each pass takes one name up to the next '\': for "\\srv\sh\a\b" root becomes "\\srv\sh" and
    // rest "a\b"; for "\\srv" the second name is empty and the split fails.
    std::wstring_view tail = path.substr(2);
    std::wstring_view names[2];
    for (std::wstring_view& name : names) {
        const size_t end = tail.find(L'\\');
        name = tail.substr(0, end);
        tail = end == std::wstring_view::npos ? std::wstring_view() : tail.substr(end + 1);
        if (name.empty() || name == L"." || name == L"..") return false;
        for (wchar_t c : name) {
            if (!IsValidNameCharacter(c)) return false;
        }
    }
    root = L"\\\\";
    root.append(names[0]).append(L"\\").append(names[1]);
    rest = tail;
    return true;
}

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }

constexpr std::wstring_view kTemporaryFolderPrefix = L"TorvexUninstall-";

bool IsTemporaryFolderName(std::wstring_view name) {
    if (name.size() != kTemporaryFolderPrefix.size() + 8 || name.substr(0, kTemporaryFolderPrefix.size()) != kTemporaryFolderPrefix) {
        return false;
    }
    for (wchar_t c : name.substr(kTemporaryFolderPrefix.size())) {
        if (!IsHexDigit(c)) return false;
    }
    return true;
}

}  // namespace

UninstallArgs ParseUninstallArgs(const std::vector<std::wstring>& args) {
    UninstallArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"/quiet" || arg == L"-quiet") {
            parsed.quiet = true;
        } else if (arg == L"--from-temp") {
            parsed.fromTemp = true;
            // The folder is consumed whatever it looks like, even "/quiet".
            if (i + 1 < args.size()) {
                // Pre-increment skips the consumed value so it is never read as a flag; a later
                // --from-temp overwrites the folder, and one given last clears it.
                parsed.folder = args[++i];
            } else {
                parsed.folder.clear();
            }
        }
    }
    return parsed;
}

std::wstring ParentFolder(std::wstring_view path) {
    // Scans back for the last separator of either kind: "C:\a\b" gives "C:\a", "C:\a" gives "C:"
    // and "a" gives empty.
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return std::wstring(path.substr(0, i - 1));
    }
    return std::wstring();
}

std::wstring LeafName(std::wstring_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return std::wstring(path.substr(i));
    }
    return std::wstring(path);
}

bool NormaliseFolderPath(std::wstring_view path, std::wstring& out, bool* isRoot) {
    std::wstring text(path);
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    std::wstring_view view = text;
    // The prefix is stripped and "\\?\UNC\srv\sh" rewritten to "\\srv\sh", so both spellings reach
    // the same checks as the plain form.
    if (view.substr(0, 4) == L"\\\\?\\") {
        std::wstring_view inner = view.substr(4);
        if (inner.substr(0, 4) == L"UNC\\") {
            text = L"\\\\" + std::wstring(inner.substr(4));
        } else {
            text = std::wstring(inner);
        }
        view = text;
        // A device path inside the prefix is still a device path.
        if (view.substr(0, 4) == L"\\\\?\\" || view.substr(0, 4) == L"\\\\.\\") return false;
    }

    std::wstring root;
    std::wstring_view rest;
    bool share = false;
    if (view.size() >= 3 && IsAsciiLetter(view[0]) && view[1] == L':' && view[2] == L'\\') {
        root.assign(1, view[0]).append(L":");
        rest = view.substr(3);
    } else if (view.size() >= 2 && view[0] == L'\\' && view[1] == L'\\') {
        // Device forms given without the prefix are refused here, so only a server and share name
        // reach SplitShare.
        if (view.substr(0, 4) == L"\\\\.\\" || view.substr(0, 4) == L"\\\\?\\") return false;
        if (!SplitShare(view, root, rest)) return false;
        share = true;
    } else {
        return false;
    }

    std::vector<std::wstring_view> segments;
    if (!AppendSegments(rest, segments)) return false;
    out = root;
    for (std::wstring_view segment : segments) out.append(L"\\").append(segment);
    // Only a drive root keeps a trailing separator: "C:/" becomes "C:\" while "\\srv\sh\" becomes
    // "\\srv\sh", both with isRoot set; "c:/A/./b/../C" becomes "c:\A\C".
    if (segments.empty() && !share) out.append(L"\\");
    if (isRoot) *isRoot = segments.empty();
    return true;
}

std::wstring FoldAscii(std::wstring_view text) {
    std::wstring folded(text);
    for (wchar_t& c : folded) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return folded;
}

FolderVerdict CheckInstallFolder(const FolderFacts& facts, std::wstring* normalised) {
    if (facts.folder.empty()) return FolderVerdict::NoFolder;
    std::wstring folder;
    bool isRoot = false;
    if (!NormaliseFolderPath(facts.folder, folder, &isRoot)) return FolderVerdict::NotAbsolute;
    // The normalised text is handed back before the root and known-folder checks, so a caller also
    // sees what was refused.
    if (normalised) *normalised = folder;
    if (isRoot) return FolderVerdict::DriveRoot;

    const PathFold fold = facts.fold ? facts.fold : FoldAscii;
    const std::wstring folded = fold(folder);
    for (const std::wstring& known : facts.knownFolders) {
        std::wstring knownNormalised;
        if (known.empty() || !NormaliseFolderPath(known, knownNormalised)) continue;
        const std::wstring knownFolded = fold(knownNormalised);
        // The folder itself, or any folder above it.
        if (knownFolded == folded) return FolderVerdict::KnownFolder;
        // The '\' after the common prefix rejects a mere textual prefix: "C:\Use" does not match
        // "C:\Users\me" because the next unit is 'r', while "C:\Users" does, as its ancestor. A
        // folder below a known folder is not refused here.
        if (knownFolded.size() > folded.size() && knownFolded.compare(0, folded.size(), folded) == 0 &&
            knownFolded[folded.size()] == L'\\') {
            return FolderVerdict::KnownFolder;
        }
    }

    std::wstring location;
    if (!facts.installLocation.empty() && NormaliseFolderPath(facts.installLocation, location) &&
        fold(location) == folded) {
        return FolderVerdict::Installation;
    }
    // A match with the recorded install location suffices alone; otherwise the verdict rests on
    // whether the main program file was found.
    return facts.holdsMainProgram ? FolderVerdict::Installation : FolderVerdict::NotInstallation;
}

const wchar_t* FolderVerdictText(FolderVerdict verdict) {
    switch (verdict) {
    case FolderVerdict::Installation: return L"it is the Torvex installation";
    case FolderVerdict::NoFolder: return L"no folder was given";
    case FolderVerdict::NotAbsolute: return L"it is not a complete, valid folder path";
    case FolderVerdict::DriveRoot: return L"it is the root of a drive";
    case FolderVerdict::KnownFolder: return L"it is a system or user folder, or holds one";
    case FolderVerdict::NotInstallation: return L"it does not hold Torvex.exe and is not the recorded install location";
    }
    return L"";
}

std::wstring TemporaryFolderName(std::uint32_t number) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring name(kTemporaryFolderPrefix);
    // Eight nibbles, most significant first and zero-padded: 0x1A2B gives "00001A2B", in the
    // upper-case digits IsTemporaryFolderName expects.
    for (int shift = 28; shift >= 0; shift -= 4) name.push_back(digits[(number >> shift) & 0xF]);
    return name;
}

bool IsTemporaryCopyPath(std::wstring_view ownPath, std::wstring_view tempFolder, PathFold fold) {
    if (!fold) fold = FoldAscii;
    const std::wstring copyFolder = ParentFolder(ownPath);
    // ownPath itself is not normalised: its last two separators are taken as they stand, so the
    // copy must sit directly in the private folder.
    if (!IsTemporaryFolderName(LeafName(copyFolder))) return false;
    std::wstring parent, temp;
    // Both sides are normalised before folding, so "T:\tmp\" and "t:/TMP" name the same temporary
    // folder.
    if (!NormaliseFolderPath(ParentFolder(copyFolder), parent) || !NormaliseFolderPath(tempFolder, temp)) return false;
    return fold(parent) == fold(temp);
}

std::wstring RelaunchParameters(std::wstring_view folder, bool quiet) {
    std::wstring parameters = L"--from-temp \"";
    parameters.append(folder).append(L"\"");
    if (quiet) parameters.append(L" /quiet");
    return parameters;
}

bool SelfDeleteParameters(std::wstring_view copyPath, std::wstring_view folderName, std::wstring& out) {
    if (copyPath.empty() || !IsTemporaryFolderName(folderName)) return false;
    for (wchar_t c : copyPath) {
        // Quoting keeps most of these literal, but % expands even inside quotes.
        if (c < 0x20 || std::wstring_view(L"\"%^&<>|!").find(c) != std::wstring_view::npos) return false;
    }
    // /d skips cmd's AutoRun commands and /c runs the line then exits; the loopback ping serves as
    // a delay before the delete.
    out = L"/d /c ping 127.0.0.1 -n 2 >nul & del /f /q \"";
    // The folder name goes unquoted and relative to cmd's working folder; the
    // IsTemporaryFolderName check limits it to the prefix and hex digits.
    out.append(copyPath).append(L"\" >nul 2>&1 & rmdir ").append(folderName);
    return true;
}
