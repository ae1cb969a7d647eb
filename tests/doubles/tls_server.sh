#!/bin/sh
# An https server for one connection, run on the Linux side by the Windows
# tests under Wine (tls_double.h):   tls_server.sh FOLDER PORT
# FOLDER holds reply.http, the bytes to answer with. The server makes its own
# certificate for 127.0.0.1 now (self-signed, so no client trusts it) and
# writes server.log: "ACCEPT" once it listens, then what it receives from the
# client, and "SERVER-ENDED" last. A file "stop" in FOLDER lets it end once
# its connection is over; after 60 s it ends in any case.
cd "$1" || exit 1
# Nothing of the test process's output stays open here.
exec </dev/null >server.log 2>&1
timeout 60 sh -c '
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
        -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout key.pem -out cert.pem 2>req.log ||
        { cat req.log; exit 1; }
    # The server sends its input to the client: the reply once a request has
    # arrived (a reply that came with the handshake could be lost), and no
    # end of input before "stop", since the server ends its connection there.
    {
        until [ -e stop ] || grep -q "^[A-Z]* /" server.log; do sleep 0.05; done
        [ -e stop ] || cat reply.http
        until [ -e stop ]; do sleep 0.1; done
    } |
        openssl s_server -naccept 1 -accept "127.0.0.1:$0" -cert cert.pem -key key.pem
' "$2"
echo SERVER-ENDED
