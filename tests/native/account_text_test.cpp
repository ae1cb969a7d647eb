/*
 * Pins the account texts byte for byte: FormatStatsText turns the figures into four labelled lines
 * and lists achievement titles in table order for each id found quoted in the body, and the tests
 * cover clamping of absurd figures. Alongside it come the HTTP error text, the credential checks
 * that decide whether a sign-in or register request goes out, the fixed failure texts and the JSON
 * request bodies. Every line ends in CRLF, so the expectations carry "\r\n" wherever the text
 * breaks.
 */
#include "account/account_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The line printed under "Achievements:" when no id matched; it keeps its three leading blanks and
// its CRLF.
constexpr const wchar_t* kNoAchievements = L"   (none yet - launch agents to earn points)\r\n";

TEST(FormatStatsText, FiguresAndAchievementsByteForByte) {
    // The ids stand in a different order here than in the expected listing, which follows the
    // table: first_run, tokens_1m, points_1k.
    const std::string body =
        R"({"points":1234.9,"ai_tokens":5000000,"ai_cost":12.345,"sessions":-2.9,)"
        R"("achievements":["tokens_1m","first_run","points_1k"]})";
    // 1234.9 shows as 1234 and -2.9 as -2, so whole-number figures are cut toward zero rather than
    // rounded; the cost alone gets two decimals, 12.345 showing as 12.35.
    EXPECT_EQ(FormatStatsText({1234.9, 5000000, 12.345, -2.9}, body),
              L"Points:    1234\r\n"
              L"Tokens:    5000000\r\n"
              L"Spent:     $12.35\r\n"
              L"Sessions:  -2\r\n"
              L"\r\n"
              L"Achievements:\r\n"
              L"   - First Ignition\r\n"
              L"   - Million Tokens\r\n"
              L"   - Apprentice\r\n");
}

TEST(FormatStatsText, MissingFiguresShowAsZero) {
    // Value-initialised figures and an empty object give zeros, "$0.00" and the no-achievements
    // line.
    EXPECT_EQ(FormatStatsText({}, "{}"),
              std::wstring(L"Points:    0\r\nTokens:    0\r\nSpent:     $0.00\r\nSessions:  0\r\n\r\nAchievements:\r\n") +
                  kNoAchievements);
}

// Every title in table order; each id only when it stands between quotes,
// wherever that is, so ids that begin other ids are told apart.
TEST(FormatStatsText, AchievementsFollowTheQuotedIds) {
    // The same fixed figure block as in MissingFiguresShowAsZero, since every case here passes
    // empty figures.
    const std::wstring header =
        L"Points:    0\r\nTokens:    0\r\nSpent:     $0.00\r\nSessions:  0\r\n\r\nAchievements:\r\n";
    // Array values, nested objects, plain string values and even a key all count; tokens_1m2,
    // Xfirst_run, FIRST_RUN, an unquoted first_run and an empty body match nothing.
    const struct {
        const char* body;
        const wchar_t* list;
    } cases[] = {
        {R"(["sessions_500","sessions_50","points_100k","points_10k","points_1k","tokens_100m","tokens_10m","tokens_1m","first_run"])",
         L"   - First Ignition\r\n   - Million Tokens\r\n   - Ten Million\r\n   - Hundred Million\r\n"
         L"   - Apprentice\r\n   - Engineer\r\n   - Grandmaster\r\n   - Regular\r\n   - Machinist\r\n"},
        {R"({"a":["tokens_100m"]})", L"   - Hundred Million\r\n"},
        {R"({"b":"points_10k","c":"sessions_500"})", L"   - Engineer\r\n   - Machinist\r\n"},
        {R"({"first_run":false})", L"   - First Ignition\r\n"},
        {R"({"x":"tokens_1m2","y":"Xfirst_run","z":"FIRST_RUN",first_run})", kNoAchievements},
        {"", kNoAchievements},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatStatsText({}, c.body), header + c.list) << c.body;
}

// The table order is the listing order, so moving a row in g_achievements changes every expected
// listing above.
TEST(FormatStatsText, TheNineAchievementsInOrder) {
    const char* ids[] = {"first_run",  "tokens_1m",  "tokens_10m",  "tokens_100m", "points_1k",
                         "points_10k", "points_100k", "sessions_50", "sessions_500"};
    const wchar_t* titles[] = {L"First Ignition", L"Million Tokens", L"Ten Million", L"Hundred Million", L"Apprentice",
                               L"Engineer",       L"Grandmaster",    L"Regular",     L"Machinist"};
    // The 9 must match both arrays and the table length checked here.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(g_achievements[i].id, ids[i]);
        EXPECT_STREQ(g_achievements[i].title, titles[i]);
    }
}

// Absurd figures are written whole, never cut at a buffer's end or undefined.
TEST(FormatStatsText, HugeFiguresStayWholeAndBounded) {
    // 1e300 points clamp to the largest 64-bit signed value, -1e300 tokens to the smallest, and a
    // NaN session count shows as 0.
    const std::wstring text = FormatStatsText({1e300, -1e300, 1e300, std::numeric_limits<double>::quiet_NaN()}, "{}");
    EXPECT_EQ(text.find(L"Points:    9223372036854775807\r\nTokens:    -9223372036854775808\r\nSpent:     $1"), 0u);
    const size_t spent = text.find(L"$");
    const size_t end = text.find(L"\r\n", spent);
    ASSERT_NE(end, std::wstring::npos);
    // 1e300 printed whole has 301 digits, so the Spent field is "$" plus 301 digits plus ".00".
    EXPECT_EQ(end - spent, 1 + 301 + 3u);  // "$", 301 integer digits, ".00"
    EXPECT_EQ(text.substr(end - 3, 3), L".00");
    EXPECT_NE(text.find(L"\r\nSessions:  0\r\n\r\nAchievements:\r\n"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - std::wstring(kNoAchievements).size()), kNoAchievements);
}

TEST(StatsHttpErrorText, NamesTheStatus) {
    EXPECT_EQ(StatsHttpErrorText(401), L"Could not load stats (HTTP 401).");
    // 4294967295 is the largest 32-bit unsigned status; it prints as is, without wrapping
    // negative.
    EXPECT_EQ(StatsHttpErrorText(4294967295u), L"Could not load stats (HTTP 4294967295).");
}

TEST(CredentialsProblem, RequiredFields) {
    const struct {
        bool isRegister;
        const wchar_t* email;
        const wchar_t* username;
        const wchar_t* password;
        // Registering needs email, username and a password of at least 8 characters (7 fails, 8
        // passes); signing in needs email or username plus any password.
        const wchar_t* problem;  // null: the request goes out
    } cases[] = {
        {true, L"a@b.c", L"bob", L"1234567", kRegisterNeedsText},
        {true, L"a@b.c", L"bob", L"12345678", nullptr},
        {true, L"", L"bob", L"12345678", kRegisterNeedsText},
        {true, L"a@b.c", L"", L"12345678", kRegisterNeedsText},
        {true, L" ", L"  ", L"        ", nullptr},  // blanks are not trimmed
        {false, L"", L"bob", L"x", nullptr},
        {false, L"a@b.c", L"", L"x", nullptr},
        {false, L"", L"", L"x", kLoginNeedsText},
        {false, L"a@b.c", L"bob", L"", kLoginNeedsText},
        {false, L"", L" ", L" ", nullptr},
    };
    for (const auto& c : cases) {
        const wchar_t* problem = CredentialsProblem(c.isRegister, c.email, c.username, c.password);
        if (c.problem) {
            EXPECT_STREQ(problem, c.problem) << c.email << "/" << c.username << "/" << c.password;
        } else {
            EXPECT_EQ(problem, nullptr) << c.email << "/" << c.username << "/" << c.password;
        }
    }
    // Pins the texts the two checks hand back, so a wording change fails here and not silently in
    // the dialog.
    EXPECT_STREQ(kRegisterNeedsText, L"email, username & 8+ char password needed");
    EXPECT_STREQ(kLoginNeedsText, L"login & password needed");
}

// A refused service address has a text of its own, apart from the network failures.
TEST(FailureTexts, TheAddressAndTheNetworkAreToldApart) {
    // The stats text uses an em dash, written as \x2014.
    EXPECT_STREQ(kSignInNetworkErrorText, L"Network error (offline?)");
    EXPECT_STREQ(kStatsNetworkErrorText, L"Network error \x2014 are you offline?");
    EXPECT_STREQ(kServiceNeedsHttpsText, L"The service address (ApiBase) must use https.");
}

TEST(RequestBodies, MembersInOrderWithoutBlanks) {
    // The username is sent as the login when given; an empty one falls back to the email.
    EXPECT_EQ(LoginValue(L"a@b.c", L"bob"), L"bob");
    EXPECT_EQ(LoginValue(L"a@b.c", L""), L"a@b.c");
    // The text is placed between the quotes as given: the backslashes already in the argument come
    // out unchanged.
    EXPECT_EQ(LoginBody("bob", R"(p\"w\\1)"), R"({"login":"bob","password":"p\"w\\1"})");
    EXPECT_EQ(RegisterBody("a@b.c", "bob", "secret12"),
              R"({"email":"a@b.c","username":"bob","password":"secret12"})");
    EXPECT_EQ(LoginBody("", ""), R"({"login":"","password":""})");
    // Only the length of the usage report body is pinned, at 14 bytes.
    EXPECT_EQ(std::string(kUsageReportBody).size(), 14u);
}

}  // namespace
