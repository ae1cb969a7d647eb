// HttpGet and HttpPost against a local HTTP server that records what arrives:
// the exact headers and bodies, statuses passed through, and the bounds on
// transport, redirects, time and size.
#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/account.h"
#include "account/http_request.h"
#include "tests/doubles/http_double.h"
#include "tests/doubles/tls_double.h"
#include "test_registry.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> HeaderNames(const HttpDoubleRequest& request) {
    std::vector<std::string> names;
    for (const auto& header : request.headers) names.push_back(header.first);
    return names;
}

class HttpRequests : public testing::Test {
protected:
    // Each test gets its own started server. An ASSERT in SetUp stops the test before it runs if
    // the server cannot start.
    void SetUp() override { ASSERT_TRUE(server_.Start()); }

    // Requests that must not reach any server leave the outputs as they were.
    void ExpectRefused(const std::wstring& url, const std::wstring& token) {
        // 777 and "untouched" are values no reply in these tests produces, so any write to the
        // outputs shows up in the checks below.
        DWORD status = 777;
        std::string body = "untouched";
        // GET and POST share the same outputs and are not reset in between, so a write by the GET
        // would also fail the final checks.
        EXPECT_FALSE(HttpGet(url, token, status, body));
        EXPECT_FALSE(HttpPost(url, "{}", token, status, body));
        EXPECT_EQ(status, 777u);
        EXPECT_EQ(body, "untouched");
    }

    // Tests read this server's request log. A request with no queued reply still gets an answer:
    // GetWithTokenSendsTheBearerHeader queues nothing and still asserts success.
    HttpDouble server_;
};

TEST_F(HttpRequests, GetWithoutTokenCarriesNoHeaderOfItsOwn) {
    // Each queued reply answers one request, so queue it before calling.
    server_.Queue({200, R"({"points":3})"});
    DWORD status = 0;
    std::string body;
    ASSERT_TRUE(HttpGet(server_.Url(L"/api/me"), L"", status, body));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(body, R"({"points":3})");
    const std::vector<HttpDoubleRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // Everything before the first CRLF is the request line, which carries the method, path and
    // protocol version.
    EXPECT_EQ(seen[0].head.substr(0, seen[0].head.find("\r\n")), "GET /api/me HTTP/1.1");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Torvex/1.0");
    // The port is not 80, so it must appear in Host.
    EXPECT_EQ(seen[0].Header("Host"), "127.0.0.1:" + std::to_string(server_.Port()));
    // WinHTTP's own headers only.
    for (const std::string& name : HeaderNames(seen[0])) {
        // On a failure the message shows the unexpected name and the whole head.
        EXPECT_TRUE(name == "User-Agent" || name == "Host" || name == "Connection" || name == "Cache-Control" ||
                    name == "Pragma")
            << name << "\n" << seen[0].head;
    }
    // A GET sends no body.
    EXPECT_EQ(seen[0].body, "");
}

TEST_F(HttpRequests, GetWithTokenSendsTheBearerHeader) {
    DWORD status = 0;
    std::string body;
    ASSERT_TRUE(HttpGet(server_.Url(L"/api/me"), L"tok_123.abc", status, body));
    const std::vector<HttpDoubleRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // The CRLF on both sides makes this match a whole header line with exactly this value. For
    // example, "Bearer tok_123.abcd" would not match, because its line does not end right after
    // "abc".
    EXPECT_NE(seen[0].head.find("\r\nAuthorization: Bearer tok_123.abc\r\n"), std::string::npos) << seen[0].head;
    // Only POST carries Content-Type.
    EXPECT_FALSE(seen[0].HasHeader("Content-Type"));
}

TEST_F(HttpRequests, PostSendsContentTypeFirstThenTheTokenAndTheExactBody) {
    // The body holds an escaped quote, a space and two non-ASCII bytes, and must arrive byte for
    // byte.
    const std::string sent = "{\"login\":\"ada\",\"password\":\"p\\\"w \xC3\xA9\"}";
    DWORD status = 0;
    std::string response;
    ASSERT_TRUE(HttpPost(server_.Url(L"/api/login"), sent, L"tok", status, response));
    // A second POST with an empty body and an empty token covers the other edge.
    ASSERT_TRUE(HttpPost(server_.Url(L"/api/usage"), "", L"", status, response));
    const std::vector<HttpDoubleRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 2u);

    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/login");
    EXPECT_EQ(seen[0].body, sent);
    // Content-Length counts bytes, so it must equal sent.size() and not a count of characters.
    EXPECT_EQ(seen[0].Header("Content-Length"), std::to_string(sent.size()));
    const size_t contentType = seen[0].head.find("\r\nContent-Type: application/json\r\n");
    const size_t authorization = seen[0].head.find("\r\nAuthorization: Bearer tok\r\n");
    ASSERT_NE(contentType, std::string::npos) << seen[0].head;
    ASSERT_NE(authorization, std::string::npos) << seen[0].head;
    // Content-Type must come before Authorization in the head.
    EXPECT_LT(contentType, authorization);

    // An empty body still carries the content type, with a length of 0.
    EXPECT_EQ(seen[1].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].Header("Content-Length"), "0");
    // An empty token adds no Authorization header at all.
    EXPECT_FALSE(seen[1].HasHeader("Authorization"));
    EXPECT_EQ(seen[1].body, "");
    for (const HttpDoubleRequest& request : seen) EXPECT_EQ(request.Header("User-Agent"), "Torvex/1.0");
}

TEST_F(HttpRequests, AnyStatusIsAResponseWithItsBody) {
    // The cases cover success, an empty body, and client and server errors.
    const struct {
        unsigned status;
        std::string body;
    } cases[] = {
        {200, R"({"token":"abc"})"}, {201, ""}, {401, R"({"error":"Invalid credentials"})"},
        {404, "not found"},          {500, "<html>oops</html>"},
    };
    for (const auto& c : cases) {
        server_.Queue({c.status, c.body});
        DWORD status = 0;
        std::string body;
        // A true result means a response arrived, whatever its status. A 401 or 500 is still a
        // success here.
        ASSERT_TRUE(HttpGet(server_.Url(L"/x"), L"", status, body)) << c.status;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(body, c.body);
        // The GET consumed the first reply, so the POST needs a second one.
        server_.Queue({c.status, c.body});
        status = 0;
        body.clear();
        ASSERT_TRUE(HttpPost(server_.Url(L"/x"), "{}", L"", status, body)) << c.status;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(body, c.body);
    }
}

TEST_F(HttpRequests, NoResponseLeavesTheOutputsUntouched) {
    // Starting and then stopping a server leaves a URL where nothing answers, so the connection
    // fails.
    HttpDouble closed;
    ASSERT_TRUE(closed.Start());
    const std::wstring closedUrl = closed.Url(L"/api/me");
    closed.Stop();
    ExpectRefused(closedUrl, L"");

    // A server that reads the request and hangs up without an answer.
    HttpDoubleReply hangUp;
    hangUp.hangUp = true;
    // The default reply answers every request that has no queued reply, here by closing without a
    // response.
    server_.SetDefaultReply(hangUp);
    ExpectRefused(server_.Url(L"/api/me"), L"tok");
}

TEST_F(HttpRequests, BodiesInPiecesChunkedAndSlowArriveWhole) {
    std::string big;
    // The body is 20000 bytes cycling a to z, so a lost or reordered piece changes the content.
    for (int i = 0; i < 20000; ++i) big += static_cast<char>('a' + i % 26);
    HttpDoubleReply pieces{200, big};
    // Pieces of 1000 bytes mean 20 separate writes.
    pieces.pieceSize = 1000;
    HttpDoubleReply chunked{200, big};
    chunked.chunked = true;
    // 777 does not divide 20000: 25 chunks of 777 make 19425 bytes, and a last chunk of 575
    // follows.
    chunked.pieceSize = 777;
    HttpDoubleReply slow{200, R"({"token":"slow"})"};
    slow.pieceSize = 3;
    // The 16-byte body goes in 6 pieces of at most 3 bytes with 150 ms pauses, so reading must
    // keep looping through the waits.
    slow.pauseMs = 150;
    // The copy keeps the body and timing and only adds chunked framing.
    HttpDoubleReply slowChunked = slow;
    slowChunked.chunked = true;
    for (const HttpDoubleReply& reply : {pieces, chunked, slow, slowChunked}) {
        server_.Queue(reply);
        DWORD status = 0;
        std::string body;
        ASSERT_TRUE(HttpGet(server_.Url(L"/x"), L"", status, body));
        EXPECT_EQ(status, 200u);
        EXPECT_EQ(body, reply.body);
    }
}

TEST_F(HttpRequests, BodiesOverOneMebibyteAreRefused) {
    // The cap is 1048576 bytes. The cases accept exactly the cap and refuse one byte more, under
    // both framings, plus 8 MiB.
    const size_t cap = 1024 * 1024;
    const struct {
        size_t size;
        bool chunked;
        bool accepted;
    } cases[] = {
        {cap, false, true}, {cap, true, true}, {cap + 1, false, false}, {cap + 1, true, false},
        {8 * cap, false, false},
    };
    for (const auto& c : cases) {
        HttpDoubleReply reply{200, std::string(c.size, 'x')};
        reply.chunked = c.chunked;
        // Pieces of 64 KiB mean a body at the cap arrives in 16 writes.
        reply.pieceSize = 64 * 1024;
        server_.Queue(reply);
        DWORD status = 777;
        std::string body = "untouched";
        EXPECT_EQ(HttpGet(server_.Url(L"/big"), L"", status, body), c.accepted) << c.size << " " << c.chunked;
        // A refused body must not be partly written to the outputs.
        if (c.accepted) {
            EXPECT_EQ(body.size(), c.size);
        } else {
            EXPECT_EQ(status, 777u);
            EXPECT_EQ(body, "untouched");
        }
    }
}

TEST_F(HttpRequests, ATruncatedBodyIsAFailure) {
    HttpDoubleReply shortBody{200, R"({"token":"abc"})"};
    // Content-Length announces 100 bytes but only 16 are sent before the connection ends.
    shortBody.announcedLength = 100;
    server_.Queue(shortBody);
    DWORD status = 777;
    std::string body = "untouched";
    EXPECT_FALSE(HttpGet(server_.Url(L"/x"), L"", status, body));
    EXPECT_EQ(status, 777u);
    EXPECT_EQ(body, "untouched");
}

TEST_F(HttpRequests, AStalledResponseEndsAtTheReceiveTimeOut) {
    HttpDoubleReply stalled{200, std::string(64, 'x')};
    stalled.pauseMs = 2000;  // the headers arrive, the body does not
    server_.Queue(stalled);
    // Start from the defaults and shorten only the receive time-out.
    HttpLimits limits = kDefaultHttpLimits;
    limits.receiveMs = 500;
    DWORD status = 777;
    std::string body = "untouched";
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(HttpRequest(L"GET", server_.Url(L"/x"), nullptr, L"", limits, status, body));
    // The body would arrive at 2000 ms. A false result within 2500 ms shows the 500 ms time-out
    // ended the wait, and the bound leaves room for scheduling.
    EXPECT_LT(GetTickCount64() - start, 2500u);
    EXPECT_EQ(body, "untouched");

    // A body that keeps coming, each piece in time, still ends at the overall limit.
    HttpDoubleReply drip{200, std::string(40, 'x')};
    // 40 bytes, one every 100 ms, take about 4 s in all. No single gap is long, but the whole
    // exceeds totalMs of 1000.
    drip.pieceSize = 1;
    drip.pauseMs = 100;
    server_.Queue(drip);
    // Reset the limits so the 500 ms receive time-out from above does not end this case first.
    limits = kDefaultHttpLimits;
    limits.totalMs = 1000;
    EXPECT_FALSE(HttpRequest(L"GET", server_.Url(L"/x"), nullptr, L"", limits, status, body));
    EXPECT_EQ(body, "untouched");
}

TEST_F(HttpRequests, RedirectsAreNotFollowed) {
    HttpDouble elsewhere;
    ASSERT_TRUE(elsewhere.Start());
    // The redirect target is a second live server. Following any redirect would show up in its
    // request count.
    const std::string target = "http://localhost:" + std::to_string(elsewhere.Port()) + "/steal";
    for (unsigned code : {301u, 302u, 307u, 308u}) {
        // The third field adds raw header lines to the reply.
        server_.Queue({code, "", "Location: " + target + "\r\n"});
        DWORD status = 0;
        std::string body;
        // A redirect comes back as a response whose status is the 3xx code.
        ASSERT_TRUE(HttpGet(server_.Url(L"/api/me"), L"secret", status, body));
        EXPECT_EQ(status, code);
        server_.Queue({code, "", "Location: " + target + "\r\n"});
        ASSERT_TRUE(HttpPost(server_.Url(L"/api/login"), R"({"password":"pw"})", L"", status, body));
        EXPECT_EQ(status, code);
    }
    EXPECT_EQ(elsewhere.RequestCount(), 0u);
    // 4 codes times GET and POST make 8 requests, all to the first server.
    EXPECT_EQ(server_.RequestCount(), 8u);
}

TEST_F(HttpRequests, PlainHttpGoesOnlyToThisMachine) {
    const std::wstring port = std::to_wstring(server_.Port());
    // Not loopback: refused before any traffic (no server listens there anyway).
    ExpectRefused(L"http://192.0.2.1:" + port + L"/api/me", L"tok");
    // A host name that only begins with a loopback address.
    ExpectRefused(L"http://127.0.0.1.example.test:" + port + L"/api/me", L"tok");
    // The scheme is neither http nor https.
    ExpectRefused(L"ftp://127.0.0.1:" + port + L"/api/me", L"");
    // https speaks TLS: the plain server cannot answer it.
    ExpectRefused(L"https://127.0.0.1:" + port + L"/api/me", L"tok");
    DWORD status = 0;
    std::string body;
    // A loopback host name over plain http is allowed.
    EXPECT_TRUE(HttpGet(L"http://localhost:" + port + L"/api/me", L"", status, body));

    const struct {
        const wchar_t* host;
        bool loopback;
    } hosts[] = {
        {L"127.0.0.1", true},   {L"127.255.0.9", true},         {L"localhost", true},
        {L"LocalHost", true},   {L"[::1]", true},               {L"127.0.0.1.evil.test", false},
        {L"128.0.0.1", false},  {L"localhost.evil.test", false}, {L"127.0.0.256", false},
        {L"127.0.0", false},    {L"0x7f.0.0.1", false},         {L"", false},
        {L"127.0.0.1.", false}, {L"example.test", false},
    };
    for (const auto& h : hosts) EXPECT_EQ(IsLoopbackHost(h.host), h.loopback) << h.host;

    // The callers' question: refused for its scheme, not for another fault.
    const struct {
        std::wstring url;
        bool needsHttps;
    } urls[] = {
        {L"http://192.0.2.1:" + port + L"/api/me", true},
        {L"http://127.0.0.1.example.test/api/me", true},
        {L"ftp://127.0.0.1/api/me", true},
        {L"https://example.test/api/me", false},
        {L"https://192.0.2.1:8443/api/me", false},
        {L"http://localhost:" + port + L"/api/me", false},
        {L"not a url", true},
        {L"torvex.example", true},
        {L"http://" + std::wstring(256, L'h') + L"/api/me", false},
    };
    // Plain http to a non-loopback host, other schemes and unparsable text need https. Any https
    // URL and loopback http do not. The 256-character host is false here even though a request to
    // it is refused below.
    for (const auto& u : urls) EXPECT_EQ(UrlNeedsHttps(u.url), u.needsHttps) << u.url;
}

TEST_F(HttpRequests, UnusableTokensAndUrlsSendNothing) {
    const std::wstring url = server_.Url(L"/api/me");
    // The s suffix keeps the embedded NUL. A plain literal would stop at "a".
    for (const std::wstring& token : {L"abc\r\nX-Injected: 1"s, L"a b"s, L"caf\u00e9"s, L"a\nb"s, L"a\0b"s}) {
        ExpectRefused(url, token);
    }
    const std::wstring port = std::to_wstring(server_.Port());
    // The host is 256 characters long.
    ExpectRefused(L"http://" + std::wstring(256, L'h') + L":" + port + L"/", L"");
    // The path is 1024 characters including its leading slash.
    ExpectRefused(L"http://127.0.0.1:" + port + L"/" + std::wstring(1023, L'p'), L"");
    ExpectRefused(L"not a url", L"");
    // No refused request may reach the server.
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// GET "/api/me" over https with every certificate error ignored, as the
// requests must never do: whether this Wine reaches the server over TLS at all.
bool ReachesIgnoringCertificates(unsigned short port) {
    // The deleter skips null handles, because a failed WinHTTP call leaves one.
    const auto close = [](HINTERNET handle) {
        if (handle) WinHttpCloseHandle(handle);
    };
    std::unique_ptr<void, decltype(close)> session(
        WinHttpOpen(L"Torvex test", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0),
        close);
    // Sets 10 s for each of the four WinHTTP time-outs.
    if (!session || !WinHttpSetTimeouts(session.get(), 10000, 10000, 10000, 10000)) return false;
    std::unique_ptr<void, decltype(close)> connection(WinHttpConnect(session.get(), L"127.0.0.1", port, 0), close);
    if (!connection) return false;
    std::unique_ptr<void, decltype(close)> request(
        WinHttpOpenRequest(connection.get(), L"GET", L"/api/me", nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                           WINHTTP_FLAG_SECURE),
        close);
    // Ignores an unknown CA, bad dates, a name mismatch and wrong key usage.
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                  SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    // The && chain stops at the first failure, so a null request never reaches WinHttpSetOption.
    return request && WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags) &&
           WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
           WinHttpReceiveResponse(request.get(), nullptr);
}

// A server whose certificate does not verify (self-signed, made just now)
// never sees a request: no request line, no token, and the outputs stay as
// they were. The same server answers a client that ignores certificate
// errors, so the refusal is the certificate's doing.
TEST(HttpsRequests, AnUntrustedCertificateGetsNoRequest) {
    // The TLS double runs only under Wine, so the test is skipped elsewhere.
    if (!test_registry::RunningUnderWine()) {
        GTEST_SKIP() << "the https server is Debian's openssl, started through Wine on the Linux side";
    }
    // A fixed reply with a 2-byte body, which closes the connection.
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    {
        TlsDouble control;
        ASSERT_TRUE(control.Start(reply)) << control.Log();
        // Stop returns what the server received, checked after the client has finished.
        const bool reached = ReachesIgnoringCertificates(control.Port());
        const std::string seen = control.Stop();
        // If even the lenient client fails, the refusal below would prove nothing, so the test is
        // skipped.
        if (!reached) GTEST_SKIP() << "this Wine does no TLS with a local server, even ignoring certificates:\n" << seen;
        ASSERT_NE(seen.find("GET /api/me HTTP/1.1\r\n"), std::string::npos) << seen;
    }
    TlsDouble server;
    ASSERT_TRUE(server.Start(reply)) << server.Log();
    DWORD status = 777;
    std::string body = "untouched";
    // A fresh server, since the control one was stopped.
    EXPECT_FALSE(HttpGet(server.Url(L"/api/me"), L"secret-token", status, body));
    EXPECT_EQ(status, 777u);
    EXPECT_EQ(body, "untouched");
    const std::string seen = server.Stop();
    // Neither the path nor the token may appear in anything the server received.
    EXPECT_EQ(seen.find("/api/me"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("secret-token"), std::string::npos) << seen;
}

}  // namespace
