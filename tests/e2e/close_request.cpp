// Sends a window the close request that a window manager sends when its close button is pressed
// (WM_PROTOCOLS with WM_DELETE_WINDOW), speaking the X protocol itself over the display's local
// socket: the end-to-end tests run on a bare X server, with no window manager to do it.
// Usage: close-request WINDOW-ID, with DISPLAY naming a local display such as ":3".
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void put32(Bytes& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

uint32_t get32(const uint8_t* in) {
    return in[0] | (in[1] << 8) | (in[2] << 16) | (uint32_t{in[3]} << 24);
}

bool sendAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t sent = write(fd, bytes.data() + done, bytes.size() - done);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool receive(int fd, uint8_t* into, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = read(fd, into + done, length - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "close-request: %s\n", why.c_str());
    std::exit(1);
}

int connectToDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':') {
        fail("DISPLAY must name a local display, such as :3");
    }
    std::string path = "/tmp/.X11-unix/X" + std::to_string(std::atoi(display + 1));
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        fail("cannot connect to " + path);
    }
    Bytes setup = {'l', 0};  // little-endian client, protocol 11.0, no authorisation
    put16(setup, 11);
    put16(setup, 0);
    put16(setup, 0);
    put16(setup, 0);
    put16(setup, 0);
    uint8_t head[8];
    if (!sendAll(fd, setup) || !receive(fd, head, sizeof(head))) {
        fail("the display did not answer");
    }
    Bytes rest((head[6] | (head[7] << 8)) * 4u);
    if (!receive(fd, rest.data(), rest.size()) || head[0] != 1) {
        fail("the display refused the connection");
    }
    return fd;
}

// Every reply, and every error, is 32 bytes for the requests used here.
void readReply(int fd, uint8_t (&reply)[32], const char* request) {
    if (!receive(fd, reply, sizeof(reply))) {
        fail(std::string("no answer to ") + request);
    }
    if (reply[0] == 0) {
        fail(std::string(request) + " failed with X error " + std::to_string(reply[1]));
    }
}

uint32_t internAtom(int fd, const std::string& name) {
    Bytes request = {16, 0};  // InternAtom, create if missing
    put16(request, 2 + static_cast<uint32_t>(name.size() + 3) / 4);
    put16(request, static_cast<uint32_t>(name.size()));
    put16(request, 0);
    request.insert(request.end(), name.begin(), name.end());
    request.resize(request.size() + (4 - name.size() % 4) % 4, 0);
    uint8_t reply[32];
    if (!sendAll(fd, request)) {
        fail("cannot send InternAtom");
    }
    readReply(fd, reply, "InternAtom");
    return get32(reply + 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fail("usage: close-request WINDOW-ID");
    }
    uint32_t window = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
    int fd = connectToDisplay();
    uint32_t protocols = internAtom(fd, "WM_PROTOCOLS");
    uint32_t deleteWindow = internAtom(fd, "WM_DELETE_WINDOW");

    Bytes request = {25, 0};  // SendEvent, to the window's own client (no event mask)
    put16(request, 11);
    put32(request, window);
    put32(request, 0);
    Bytes event = {33, 32};  // ClientMessage, 32-bit data
    put16(event, 0);
    put32(event, window);
    put32(event, protocols);
    put32(event, deleteWindow);
    put32(event, 0);  // CurrentTime
    event.resize(32, 0);
    request.insert(request.end(), event.begin(), event.end());

    Bytes roundTrip = {43, 0};  // GetInputFocus: its reply means the event was dealt with
    put16(roundTrip, 1);
    uint8_t reply[32];
    if (!sendAll(fd, request) || !sendAll(fd, roundTrip)) {
        fail("cannot send the close request");
    }
    readReply(fd, reply, "SendEvent");
    close(fd);
    return 0;
}
