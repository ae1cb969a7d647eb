// Synchronous requests to the web service over WinHTTP: one session,
// connection and request per call, all closed before it returns.
#include "account/http_request.h"

#include <winhttp.h>

#include <cwctype>

#include "account/account.h"

namespace {

// Closes a WinHTTP handle when it goes out of scope (request, then connection,
// then session, as they are declared in the reverse order).
class HttpHandle {
public:
    explicit HttpHandle(HINTERNET handle) : handle_(handle) {}
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    ~HttpHandle() {
        if (handle_) WinHttpCloseHandle(handle_);
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

bool IsDottedLoopback(const std::wstring& host) {
    // 127.0.0.0/8 in dotted-decimal form: four numbers, the first 127.
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        size_t digits = 0;
        unsigned value = 0;
        while (i < host.size() && iswdigit(host[i]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(host[i] - L'0');
            ++i, ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        if (parts == 0 && value != 127) return false;
        ++parts;
        if (i == host.size()) break;
        if (host[i] != L'.') return false;
        ++i;
    }
    return parts == 4;
}

// Splits the URL into the parts a request uses; false when it is malformed or
// its host or path is too long for its buffer.
bool CrackRequestUrl(const std::wstring& url, URL_COMPONENTS& parts, wchar_t (&host)[256], wchar_t (&path)[1024]) {
    parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 255;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 1023;
    return WinHttpCrackUrl(url.c_str(), 0, 0, &parts);
}

// Credentials and tokens travel only under TLS, except to this machine.
bool IsAllowedTransport(const URL_COMPONENTS& parts, const wchar_t* host) {
    return parts.nScheme == INTERNET_SCHEME_HTTPS || (parts.nScheme == INTERNET_SCHEME_HTTP && IsLoopbackHost(host));
}

// The status code, or 0 when it cannot be read.
DWORD QueryStatus(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    return status;
}

// The announced Content-Length of a body that is not chunked; false when there is none.
bool QueryAnnouncedLength(HINTERNET request, unsigned long long& length) {
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_TRANSFER_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                            WINHTTP_NO_HEADER_INDEX)) {
        return false;  // chunked: the length is in the chunks
    }
    size = sizeof text;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return false;
    }
    wchar_t* end = nullptr;
    length = wcstoull(text, &end, 10);
    return end != text && *end == L'\0';
}

// Reads the whole body within the limits; false on a read error, a body over
// the cap, a body shorter than announced, or the time running out.
bool ReadBody(HINTERNET request, const HttpLimits& limits, ULONGLONG deadline, std::string& body) {
    std::string buffer;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) return false;
        if (available == 0) break;
        if (available > limits.maxBodyBytes - body.size()) return false;
        buffer.resize(available);
        DWORD read = 0;
        if (!WinHttpReadData(request, buffer.data(), available, &read)) return false;
        if (read == 0) break;
        body.append(buffer.data(), read);
        if (GetTickCount64() > deadline) return false;
    }
    unsigned long long announced = 0;
    if (QueryAnnouncedLength(request, announced) && announced != body.size()) return false;
    return true;
}

}  // namespace

bool IsLoopbackHost(const std::wstring& host) {
    std::wstring lower;
    for (wchar_t c : host) lower += static_cast<wchar_t>(towlower(c));
    return lower == L"localhost" || lower == L"[::1]" || lower == L"::1" || IsDottedLoopback(lower);
}

bool UrlNeedsHttps(const std::wstring& url) {
    wchar_t host[256] = {};
    wchar_t path[1024] = {};
    URL_COMPONENTS parts;
    if (!CrackRequestUrl(url, parts, host, path)) return GetLastError() == ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
    return !IsAllowedTransport(parts, host);
}

bool HttpRequest(const wchar_t* verb, const std::wstring& url, const std::string* body, const std::wstring& token,
                 const HttpLimits& limits, DWORD& status, std::string& response) {
    // A token goes into a header: control characters would start new headers.
    if (!token.empty() && !IsUsableToken(token)) return false;
    if (body && body->size() > MAXDWORD) return false;
    const ULONGLONG deadline = GetTickCount64() + limits.totalMs;

    wchar_t host[256] = {};
    wchar_t path[1024] = {};
    URL_COMPONENTS parts;
    if (!CrackRequestUrl(url, parts, host, path) || !IsAllowedTransport(parts, host)) return false;
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    HttpHandle session(WinHttpOpen(L"Torvex/1.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return false;
    if (!WinHttpSetTimeouts(session.get(), limits.resolveMs, limits.connectMs, limits.sendMs, limits.receiveMs)) {
        return false;
    }
    HttpHandle connection(WinHttpConnect(session.get(), host, parts.nPort, 0));
    if (!connection) return false;
    HttpHandle request(WinHttpOpenRequest(connection.get(), verb, path, nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return false;
    // A redirect could carry the token or the credentials to another host.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy)) return false;

    std::wstring headers;
    if (body) headers = L"Content-Type: application/json\r\n";
    if (!token.empty()) headers += L"Authorization: Bearer " + token + L"\r\n";
    const DWORD bodyBytes = body ? static_cast<DWORD>(body->size()) : 0;
    void* optional = body && !body->empty() ? const_cast<char*>(body->data()) : WINHTTP_NO_REQUEST_DATA;
    if (!WinHttpSendRequest(request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            headers.empty() ? 0 : static_cast<DWORD>(-1L), optional, bodyBytes, bodyBytes, 0)) {
        return false;
    }
    if (!WinHttpReceiveResponse(request.get(), nullptr)) return false;

    const DWORD code = QueryStatus(request.get());
    std::string received;
    if (!ReadBody(request.get(), limits, deadline, received)) return false;
    status = code;
    response = std::move(received);
    return true;
}

bool HttpGet(const std::wstring& url, const std::wstring& token, DWORD& status, std::string& body) {
    return HttpRequest(L"GET", url, nullptr, token, kDefaultHttpLimits, status, body);
}

bool HttpPost(const std::wstring& url, const std::string& body, const std::wstring& token, DWORD& status,
              std::string& response) {
    return HttpRequest(L"POST", url, &body, token, kDefaultHttpLimits, status, response);
}

std::string JsonEscape(const std::wstring& text) { return JsonEscapeUtf8(WideToUtf8(text)); }
