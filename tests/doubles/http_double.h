// A local HTTP/1.1 server for tests, in the test's own process: it listens on
// 127.0.0.1 on a port the system picks, records every request it reads and
// answers each one with the next queued reply (or the default reply). One
// connection at a time; every reply closes its connection.
//
//   HttpDouble server;
//   ASSERT_TRUE(server.Start());
//   server.Queue({200, "{\"token\":\"abc\"}"});          // the next request's answer
//   HttpGet(server.Url(L"/api/me"), L"tok", status, body);
//   std::vector<HttpDoubleRequest> seen = server.Requests();
//   server.WaitForRequests(1, 5000);                    // for requests sent by other threads
//
// Stop() (also run by the destructor) ends the listener and waits for the
// connection in hand.
#pragma once
#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpDoubleReply {
    HttpDoubleReply() = default;
    HttpDoubleReply(unsigned status, std::string body, std::string headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}

    unsigned status = 200;
    std::string body;
    // Further header lines, each ended by "\r\n" (e.g. "Location: http://host/\r\n").
    std::string headers;
    // Transfer-Encoding: chunked, one chunk per piece; else a Content-Length.
    bool chunked = false;
    // The body goes out in pieces of this many bytes (0: in one piece), with a
    // pause before each piece.
    size_t pieceSize = 0;
    unsigned pauseMs = 0;
    // The Content-Length announced, when not the body's size (-1): a larger
    // figure makes a truncated body, as the connection closes after the body.
    long long announcedLength = -1;
    // Read the request and close the connection without any answer.
    bool hangUp = false;
};

struct HttpDoubleRequest {
    std::string method;
    std::string target;  // the request target as sent, e.g. "/api/me"
    // The header lines in order, exactly as received (name and value as sent).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string head;  // the request line and header block, with their CR LF
    std::string body;

    // The value of the first header of that name (case-insensitive); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class HttpDouble {
public:
    HttpDouble() = default;
    HttpDouble(const HttpDouble&) = delete;
    HttpDouble& operator=(const HttpDouble&) = delete;
    ~HttpDouble() { Stop(); }

    // Listens on 127.0.0.1 on a free port; false when that fails.
    bool Start();
    void Stop();

    unsigned short Port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::wstring Url(const std::wstring& path) const;

    // Replies are used in the order queued; when none is queued the default
    // reply answers (200 with "{}" unless changed).
    void Queue(const HttpDoubleReply& reply);
    void SetDefaultReply(const HttpDoubleReply& reply);

    std::vector<HttpDoubleRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // Waits until at least `count` requests have been recorded; false on time-out.
    bool WaitForRequests(size_t count, unsigned timeoutMs) const;

private:
    void Serve();
    void Answer(SOCKET connection);

    SOCKET listener_ = INVALID_SOCKET;
    std::atomic<bool> stopping_{false};
    unsigned short port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::deque<HttpDoubleReply> queue_;
    HttpDoubleReply defaultReply_{200, "{}"};
    std::vector<HttpDoubleRequest> requests_;
};
