/*
 * Serves HTTP/1.1 on loopback from one background thread. Start binds a listener to a port the
 * system picks and starts Serve, which accepts one connection at a time and hands it to Answer.
 * Answer reads the head up to the blank line, parses it and reads a Content-Length body. Under
 * mutex_ it records the request and takes the next queued reply or the default, then notifies
 * recorded_ so WaitForRequests wakes. It writes the reply chunked, with a Content-Length, in paced
 * pieces or not at all, as HttpDoubleReply's fields say; Stop wakes the blocking accept with a
 * connection of its own, closes the listener and joins the thread.
 */
#include "http_double.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Caps both the head being read and an announced body length at 8 MiB; a larger request is dropped
// without an answer.
constexpr size_t kMaxRequestBytes = 8 * 1024 * 1024;

// ASCII comparison used for header names; strings of different length never match.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// send may take fewer bytes than offered, so this loops until all are out, offering at most 64 KiB
// per call so the count fits an int; false on an error or a closed connection.
bool SendAll(SOCKET connection, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int piece = static_cast<int>(std::min<size_t>(bytes.size() - sent, 65536));
        const int n = send(connection, bytes.data() + sent, piece, 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Codes not listed still get the phrase "Status", so the status line stays well formed.
const char* ReasonPhrase(unsigned status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Splits the head into request line and header lines; false when malformed.
bool ParseHead(HttpDoubleRequest& request) {
    // Answer always passes a head ending in CR LF CR LF, so this finds the end of the request
    // line.
    size_t lineEnd = request.head.find("\r\n");
    const std::string requestLine = request.head.substr(0, lineEnd);
    const size_t firstBlank = requestLine.find(' ');
    // With no first blank, npos + 1 wraps to 0 and the search starts over, but the npos check
    // below still rejects the line; for "GET /a HTTP/1.1" the blanks are at 3 and 6, giving method
    // "GET" and target "/a".
    const size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) return false;
    request.method = requestLine.substr(0, firstBlank);
    request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    size_t start = lineEnd + 2;
    while (start < request.head.size()) {
        lineEnd = request.head.find("\r\n", start);
        // An empty line (lineEnd == start) is the blank line closing the head.
        if (lineEnd == std::string::npos || lineEnd == start) break;
        const std::string line = request.head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        // A header line without a colon makes the whole request malformed, and Answer then drops
        // the connection unanswered.
        if (colon == std::string::npos) return false;
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        start = lineEnd + 2;
    }
    return true;
}

}  // namespace

// A linear scan in received order, so of duplicate headers the first one wins.
std::string HttpDoubleRequest::Header(const std::string& name) const {
    for (const auto& [headerName, value] : headers) {
        if (EqualsIgnoringCase(headerName, name)) return value;
    }
    return {};
}

bool HttpDoubleRequest::HasHeader(const std::string& name) const {
    for (const auto& header : headers) {
        if (EqualsIgnoringCase(header.first, name)) return true;
    }
    return false;
}

bool HttpDouble::Start() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    // Not inheritable: a process started meanwhile (a shell, a pseudo console's
    // host) must not keep the listener alive after Stop closes it.
    listener_ = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                           WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (listener_ == INVALID_SOCKET) return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Loopback only; port 0 lets the system pick, and getsockname below reads the choice back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return false;
    }
    // Set before the thread starts, since Url and Stop's wake connection both use it.
    port_ = ntohs(address.sin_port);
    // Cleared so a server started again after Stop serves again.
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void HttpDouble::Stop() {
    // Makes Stop idempotent: the destructor calls it again after an explicit Stop, and this return
    // keeps WSACleanup from running twice.
    if (listener_ == INVALID_SOCKET) return;
    // A connection of our own wakes the blocking accept; closing the listener
    // alone does not wake it everywhere.
    stopping_ = true;
    const SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (wake != INVALID_SOCKET) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        // The result is not checked; when the connection lands, Serve sees stopping_ and returns.
        connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
        closesocket(wake);
    }
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    // Serve may still be answering a connection; join waits for it to finish.
    if (thread_.joinable()) thread_.join();
    WSACleanup();
}

std::wstring HttpDouble::Url(const std::wstring& path) const {
    // The path is appended as is, so it should begin with "/"; Url(L"") gives the bare base
    // address.
    return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
}

void HttpDouble::Queue(const HttpDoubleReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(reply);
}

void HttpDouble::SetDefaultReply(const HttpDoubleReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = reply;
}

std::vector<HttpDoubleRequest> HttpDouble::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy taken under the lock, so the caller can read it while the server thread keeps
    // recording.
    return requests_;
}

size_t HttpDouble::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void HttpDouble::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

bool HttpDouble::WaitForRequests(size_t count, unsigned timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Rechecks the count after each notify from Answer; a count already reached returns true at
    // once.
    return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return requests_.size() >= count; });
}

void HttpDouble::Serve() {
    // A local copy of the socket, since Stop resets listener_ while this thread runs.
    const SOCKET listener = listener_;
    for (;;) {
        const SOCKET connection = accept(listener, nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;  // Stop closed the listener
        // Stop's wake connection arrives here and is closed unanswered and unrecorded.
        if (stopping_) {
            closesocket(connection);
            return;
        }
        // Accepted sockets are made non-inheritable like the listener, so a child process started
        // during a request cannot hold the connection open.
        SetHandleInformation(reinterpret_cast<HANDLE>(connection), HANDLE_FLAG_INHERIT, 0);
        // Answered on this thread, so a slow reply with pauses delays the next accept.
        Answer(connection);
        closesocket(connection);
    }
}

void HttpDouble::Answer(SOCKET connection) {
    // A client that never sends must not hold the server forever.
    const DWORD readTimeoutMs = 10000;
    // Any receive that waits longer than 10 s fails, which ends the read loops below.
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&readTimeoutMs),
               sizeof readTimeoutMs);

    std::string received;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
        const int n = recv(connection, buffer, sizeof buffer, 0);
        // The size is checked before appending, so the head may pass the cap by up to one buffer
        // before being dropped.
        if (n <= 0 || received.size() > kMaxRequestBytes) return;
        received.append(buffer, static_cast<size_t>(n));
        // Not HTTP (a TLS handshake, say): hang up at once.
        if (received[0] < 'A' || received[0] > 'Z') return;
    }
    HttpDoubleRequest request;
    request.head = received.substr(0, headEnd + 4);
    if (!ParseHead(request)) return;
    const std::string lengthText = request.Header("Content-Length");
    // A non-numeric value parses as 0 and is treated as no body.
    const size_t length = lengthText.empty() ? 0 : std::strtoull(lengthText.c_str(), nullptr, 10);
    if (length > kMaxRequestBytes) return;
    // Bytes read past the head start the body; for Content-Length 5 with "helloEXTRA" received,
    // resize below keeps "hello".
    request.body = received.substr(headEnd + 4);
    while (request.body.size() < length) {
        const int n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    request.body.resize(length);

    HttpDoubleReply reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the reply is chosen, so a request answered with hangUp is still seen by
        // the test.
        requests_.push_back(request);
        if (queue_.empty()) {
            reply = defaultReply_;
        } else {
            reply = queue_.front();
            queue_.pop_front();
        }
    }
    recorded_.notify_all();
    // Serve closes the connection without a byte sent.
    if (reply.hangUp) return;

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: application/json\r\nConnection: close\r\n";
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        const long long announced =
            reply.announcedLength >= 0 ? reply.announcedLength : static_cast<long long>(reply.body.size());
        head += "Content-Length: " + std::to_string(announced) + "\r\n";
    }
    // Each extra header line must already end in CR LF; the added CR LF is the blank line closing
    // the head.
    head += reply.headers + "\r\n";
    if (!SendAll(connection, head)) return;

    // pieceSize 0 sends the body in one piece; max with 1 keeps the step non-zero. A 10-byte body
    // with pieceSize 4 goes out as 4, 4 and 2 bytes.
    const size_t pieceSize = reply.pieceSize ? reply.pieceSize : std::max<size_t>(reply.body.size(), 1);
    for (size_t offset = 0; offset < reply.body.size(); offset += pieceSize) {
        if (reply.pauseMs) Sleep(reply.pauseMs);
        const std::string piece = reply.body.substr(offset, pieceSize);
        if (reply.chunked) {
            char size[32];
            // The chunk size is hex: a 26-byte piece is announced as "1a".
            snprintf(size, sizeof size, "%zx\r\n", piece.size());
            if (!SendAll(connection, size + piece + "\r\n")) return;
        } else if (!SendAll(connection, piece)) {
            return;
        }
    }
    // The zero-length chunk ends a chunked body.
    if (reply.chunked) SendAll(connection, "0\r\n\r\n");
    // Let the client read everything before the connection closes.
    shutdown(connection, SD_SEND);
    // Reads until the client closes its side, an error, or the 10 s receive time-out.
    while (recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
}
