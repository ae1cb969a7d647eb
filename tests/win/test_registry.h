// Where the Windows tests keep their settings: never in the registry of the
// user who runs them.
//
// Every Windows test program runs on a private HKEY_CURRENT_USER: before any
// test, a fresh key of its own (under "Software\Torvex Tests") takes the place
// of HKEY_CURRENT_USER for the whole process, and it is removed at the end
// (private_registry.cpp). A test program marked PREFIX_REGISTRY in torvex_test
// instead starts programs that read the settings themselves, which no redirect
// reaches: it runs only under the Wine runner, in the runner's private prefix,
// and puts the settings key back as it found it (prefix_registry.cpp).
#pragma once
#include <windows.h>

#include <string>

namespace test_registry {

// True under Wine (ntdll exports wine_get_version).
bool RunningUnderWine();

// The kernel's full name of an open key, e.g. \REGISTRY\USER\<sid>\Software;
// empty when it cannot be read.
std::wstring KeyPath(HKEY key);

// The root of the registry of the user this process runs as, whatever
// HKEY_CURRENT_USER leads to: an open key (close it), and its name.
HKEY OpenUsersRealRoot(REGSAM access);
std::wstring UsersRealRoot();

// Where HKEY_CURRENT_USER leads in this process now.
std::wstring CurrentUserRoot();

// The private key that stands for HKEY_CURRENT_USER, or null when this program
// does not run on one.
HKEY PrivateCurrentUser();

// Points HKEY_CURRENT_USER at `key` for a test that needs a special one; null
// points it back at the private key.
void RedirectCurrentUser(HKEY key);

// Why the settings key HKEY_CURRENT_USER\Software\Torvex must not be deleted
// now (it is the user's real one); empty when the test owns it.
std::wstring RefusalToDeleteSettings();

// Deletes the settings key and everything under it, unless that would touch
// the user's real settings: then the test fails with the reason and nothing is
// deleted.
void DeleteSettingsKey();

namespace internal {
void SetPrivateCurrentUser(HKEY key);
void SetPrefixKeyOwned(bool owned);
}  // namespace internal

}  // namespace test_registry
