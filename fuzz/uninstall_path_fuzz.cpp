// Arbitrary folder texts through the uninstaller's path rule: a normalised path
// normalises to itself, and no input, however spelled, gets a drive root, a
// protected folder or a folder above one accepted for removal.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "uninstall/uninstall_rules.h"

namespace {

// Aborting makes the fuzzer record the current input as a crash, with the broken rule printed
// first.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Mostly the characters that matter to paths, now and then any unit.
std::wstring PathText(FuzzedDataProvider& input, size_t maxLength) {
    // Backslashes, slashes, dots and colons repeat so that separators and relative segments come
    // up often.
    static const wchar_t alphabet[] = L"\\\\\\//..::CcDdUuXx  ?*\"<>|a\x00E9\x0130";
    std::wstring text;
    const size_t length = input.ConsumeIntegralInRange<size_t>(0, maxLength);
    // The loop can stop early when the input runs out, so the text may be shorter than `length`.
    for (size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const uint8_t pick = input.ConsumeIntegral<uint8_t>();
        if (pick < 224) {
            // The -1 leaves the terminating null out of the pick, so picks below 224 always give a
            // real alphabet character.
            text.push_back(alphabet[pick % (sizeof alphabet / sizeof alphabet[0] - 1)]);
        } else {
            text.push_back(static_cast<wchar_t>(input.ConsumeIntegral<uint16_t>()));
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    FolderFacts facts;
    facts.folder = PathText(input, 48);
    // Half the time the install location is the folder itself.
    facts.installLocation = input.ConsumeBool() ? PathText(input, 48) : facts.folder;
    facts.holdsMainProgram = input.ConsumeBool();
    // The last protected folder comes from the input, so the protected list itself varies between
    // runs.
    facts.knownFolders = {L"C:\\Users\\U", L"C:\\Windows", L"D:\\x\\y", L"\\\\s\\h\\p", PathText(input, 16)};

    std::wstring normalised;
    bool isRoot = false;
    const bool ok = NormaliseFolderPath(facts.folder, normalised, &isRoot);
    if (ok) {
        std::wstring again;
        // Starting the flag at the opposite value means the check below fails if the second call
        // leaves it unwritten.
        bool againRoot = !isRoot;
        Require(NormaliseFolderPath(normalised, again, &againRoot), "a normalised path normalises");
        Require(again == normalised && againRoot == isRoot, "normalising is idempotent");
        Require(normalised.find(L'/') == std::wstring::npos, "no forward separators");
        // The search starts at 1 so that a leading double backslash, as in the `\\s\h\p` share
        // form, is allowed.
        Require(normalised.find(L"\\\\", 1) == std::wstring::npos, "no repeated separators");
        Require(normalised.find(L"\\.\\") == std::wstring::npos && normalised.find(L"\\..\\") == std::wstring::npos,
                "no relative segments");
    }
    Require(ParentFolder(facts.folder).size() < facts.folder.size() || facts.folder.empty(), "a parent is shorter");

    std::wstring chosen;
    const FolderVerdict verdict = CheckInstallFolder(facts, &chosen);
    if (verdict == FolderVerdict::Installation) {
        Require(ok && !isRoot && chosen == normalised, "only a normalised non-root folder is accepted");
        const std::wstring folded = FoldAscii(chosen);
        for (const std::wstring& known : facts.knownFolders) {
            std::wstring k;
            if (!NormaliseFolderPath(known, k)) continue;
            k = FoldAscii(k);
            // Both sides are ASCII-folded, so case changes cannot slip past. The `rfind(..., 0) ==
            // 0` prefix test with a trailing backslash flags a protected folder lying below the
            // chosen one.
            Require(k != folded && k.rfind(folded + L"\\", 0) != 0, "never a protected folder or one above it");
        }
    }
    return 0;
}
