// Whatever a server sends back, the exchange must end without fault: the status line and
// headers are read, the body framing (declared length, read ahead or direct, shorter or longer
// than declared) is followed, and no more body bytes come out than were declared or sent.
#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpInputStream.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback socket on a port the system picks: the address is bound with port 0, and getsockname
// reads back the real one. It is created on the first input and kept, so later inputs only open
// new connections to it.
struct Listener {
    int fd = -1;
    int port = 0;

    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 16);
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        // Set before the first connection is opened, so the shorter timeout is already in the
        // environment for every exchange.
        setenv("TOLVANE_HTTP_IDLE_TIMEOUT_MS", "2000", 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Listener* listener = new Listener;
    if (size > (1u << 18)) {
        return 0;
    }
    HttpConnection connection;
    std::string url = "http://127.0.0.1:" + std::to_string(listener->port) + "/fuzz";
    // Connecting works before accept is called because the kernel completes the handshake for a
    // listening socket and queues the connection; one thread can therefore play both ends here.
    if (!connection.open(fromUtf8(url)) || !connection.connect() || !connection.openRequest(u"POST")) {
        std::abort();
    }
    int server = ::accept(listener->fd, nullptr, nullptr);
    if (server < 0) {
        std::abort();
    }
    // The reply is written from a second thread because up to 256 KiB may not fit the socket
    // buffers, and a blocked send on this thread would keep the reader from ever starting. The
    // input is sent as it is, without reading the request, and the shutdown marks its end.
    std::thread writer([&] {
        std::size_t sent = 0;
        while (sent < size) {
            ssize_t n = ::send(server, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(server, SHUT_WR);
    });

    FormData form;
    std::size_t total = 0;
    if (connection.send(form)) {
        int status = connection.statusCode();
        if (status < 0) {
            std::abort();
        }
        connection.header(u"HostIP");
        int declared = connection.headerInt(u"Content-Length");
        // Only a plain decimal length frames the body; anything else runs to the close.
        String lengthText = connection.header(u"Content-Length");
        // "12" counts as a length, while an empty value, "-5" or "12a" does not; for those only
        // the size of the input limits the body.
        bool hasLength = !lengthText.isEmpty();
        for (int i = 0; i < lengthText.length(); ++i) {
            hasLength = hasLength && lengthText.charAt(i) >= u'0' && lengthText.charAt(i) <= u'9';
        }
        std::unique_ptr<HttpInputStream> body = connection.openResponse();
        try {
            std::uint8_t chunk[1000];
            for (;;) {
                // Single and block reads alternate, so both have to agree on the position in the
                // stream. If every block fills up, a body of 2500 bytes is counted as 1 + 1000 + 1
                // + 1000 + 1 + 497.
                int byte = body->read();
                if (byte < -1 || byte > 255) {
                    std::abort();
                }
                if (byte < 0) {
                    break;
                }
                ++total;
                int n = body->readBytes(chunk, sizeof chunk);
                if (n < -1 || n > static_cast<int>(sizeof chunk)) {
                    std::abort();
                }
                if (n < 0) {
                    break;
                }
                total += static_cast<std::size_t>(n);
            }
        } catch (const Exception&) {
        }
        body->close();
        // The input size also includes the status line and headers, so it is a loose upper bound;
        // a valid declared length is the tighter one. A body shorter than declared is accepted.
        if (total > size || (hasLength && total > static_cast<std::size_t>(declared))) {
            std::abort();
        }
    }
    // The writer uses both the descriptor and the input bytes, so it must have finished before the
    // socket is closed and the function returns.
    writer.join();
    ::close(server);
    return 0;
}
