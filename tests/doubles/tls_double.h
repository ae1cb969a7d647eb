// An https server for the Windows tests under Wine: Debian's openssl, started
// on the Linux side, serving one connection on 127.0.0.1 with a certificate it
// makes when it starts. The certificate is self-signed, so no client trusts
// it. The server answers with the given reply as soon as the handshake is done
// and records what the client sends (tls_server.sh).
//
//   TlsDouble server;
//   ASSERT_TRUE(server.Start(reply)) << server.Log();
//   HttpGet(server.Url(L"/api/me"), L"", status, body);
//   const std::string seen = server.Stop();   // the server's output, the client's bytes among it
//
// Every wait is bounded; the server ends by itself after 60 s at the latest.
#pragma once
#include <filesystem>
#include <string>

class TlsDouble {
public:
    TlsDouble() = default;
    TlsDouble(const TlsDouble&) = delete;
    TlsDouble& operator=(const TlsDouble&) = delete;
    ~TlsDouble();

    // False when the server does not listen (not under Wine, no openssl); Log says why.
    bool Start(const std::string& reply);
    unsigned short Port() const { return port_; }
    // "https://127.0.0.1:PORT" followed by the path.
    std::wstring Url(const std::wstring& path) const;
    // Ends the server, once its connection is over, and returns its output.
    std::string Stop();
    std::string Log() const;

private:
    std::string ServerOutput() const;
    bool WaitForLog(const char* marker, unsigned timeoutMs) const;

    std::filesystem::path folder_;
    unsigned short port_ = 0;
    bool running_ = false;
    std::string problem_;
};
