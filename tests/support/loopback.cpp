/*
 * Gives tests real TCP connections on the local machine and translates paths between Windows and
 * Unix form under Wine. A test listens, connects to the port it got back, accepts the other end,
 * and then exchanges text lines over the pair. Failures come back as an empty handle, false, zero
 * or an empty path, never as an exception of their own. Waiting for a connection or for data goes
 * through one select call with a time limit, so a silent peer cannot hang a test there.
 */
#include "support/loopback.h"

#include <ws2tcpip.h>

#include <windows.h>

namespace test_support {

namespace {

sockaddr_in loopback_address(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

using clock = std::chrono::steady_clock;

// A passed deadline gives zero, not a negative time; select then just polls once.
std::chrono::milliseconds left_until(clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

// The port goes both ways: 0 lets the system choose, and getsockname reads back the number
// actually bound. On failure the caller's port is left unchanged.
socket_handle listen_loopback(std::uint16_t& port, int backlog)
{
    socket_handle s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s) return {};
    const BOOL exclusive = TRUE;
    setsockopt(s.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address = loopback_address(port);
    int length = sizeof address;
    if (bind(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
        getsockname(s.get(), reinterpret_cast<sockaddr*>(&address), &length) == SOCKET_ERROR ||
        listen(s.get(), backlog) == SOCKET_ERROR)
        return {};
    port = ntohs(address.sin_port);
    return s;
}

// The listener lasts only for this call, so the port is found but not reserved.
std::uint16_t free_loopback_port()
{
    std::uint16_t port = 0;
    return listen_loopback(port) ? port : 0;
}

socket_handle connect_loopback(std::uint16_t port)
{
    socket_handle s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s) return {};
    const sockaddr_in address = loopback_address(port);
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) return {};
    // A port that nobody listens on yet can be the one the system picks for
    // this end: the socket then reaches itself, as if a server had answered,
    // and holds the port the server was about to take.
    sockaddr_in own{};
    int length = sizeof own;
    // Both ports are in network byte order, so they compare without conversion.
    if (getsockname(s.get(), reinterpret_cast<sockaddr*>(&own), &length) == SOCKET_ERROR || own.sin_port == address.sin_port)
        return {};
    return s;
}

bool wait_readable(SOCKET s, std::chrono::milliseconds timeout)
{
    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(s, &read_set);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 µs.
    timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
    // A timeout and an error both give false. A closed connection counts as readable, so the recv
    // that follows must handle 0 bytes.
    return select(0, &read_set, nullptr, nullptr, &wait) == 1;
}

socket_handle accept_within(SOCKET listening, std::chrono::milliseconds timeout)
{
    if (!wait_readable(listening, timeout)) return {};
    return socket_handle(accept(listening, nullptr, nullptr));
}

// The caller keeps pending between calls, as one recv may bring several lines: "ab\r\ncd" gives
// "ab" and leaves "cd" for the next call. The deadline is fixed once, so a peer sending byte by
// byte cannot extend it.
bool read_line(SOCKET s, std::string& pending, std::string& line, std::chrono::milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    for (;;) {
        const auto end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending.erase(0, end + 1);
            return true;
        }
        if (!wait_readable(s, left_until(deadline))) return false;
        char chunk[512];
        const int n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        pending.append(chunk, static_cast<std::size_t>(n));
    }
}

bool send_all(SOCKET s, std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop goes on with the rest.
        const int n = send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n == SOCKET_ERROR) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Wine's own exports for translating paths between its drives and the Linux file system.
std::string unix_path(const std::filesystem::path& windows_path)
{
    using to_unix = char*(CDECL*)(const WCHAR*);
    const auto convert = reinterpret_cast<to_unix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Plain Windows lacks this export, and the result is then empty.
    if (!convert) return {};
    char* converted = convert(windows_path.c_str());
    if (!converted) return {};
    std::string result(converted);
    // Wine allocates the string on the process heap and leaves freeing it to the caller, so it is
    // copied first.
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

std::filesystem::path windows_path(const std::string& unix_path)
{
    using to_dos = WCHAR*(CDECL*)(const char*);
    const auto convert = reinterpret_cast<to_dos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!convert) return {};
    WCHAR* converted = convert(unix_path.c_str());
    if (!converted) return {};
    std::filesystem::path result(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

}  // namespace test_support
