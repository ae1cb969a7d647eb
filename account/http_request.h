// The one request routine behind HttpGet and HttpPost, with its bounds on time
// and size as a parameter (the defaults are what HttpGet and HttpPost use).
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

struct HttpLimits {
    int resolveMs;
    int connectMs;
    int sendMs;
    int receiveMs;          // for the response to start, and for each piece of the body
    unsigned long totalMs;  // for the whole request, checked between pieces of the body
    size_t maxBodyBytes;
};

constexpr HttpLimits kDefaultHttpLimits = {10000, 10000, 30000, 30000, 60000, 1024 * 1024};

// verb "GET" (body null) or "POST"; see HttpGet and HttpPost.
bool HttpRequest(const wchar_t* verb, const std::wstring& url, const std::string* body, const std::wstring& token,
                 const HttpLimits& limits, DWORD& status, std::string& response);

// Whether a plain http request may go to this host: only the local machine.
bool IsLoopbackHost(const std::wstring& host);
