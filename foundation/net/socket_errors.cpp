/*
 * Maps socket error codes to fixed English texts by scanning one constant table from the front.
 * The entries are not sorted by code, so a binary search would miss some of them. The table and
 * its texts last as long as the program, so the span and the views handed out stay valid and own
 * nothing.
 */
#include "foundation/net/socket_errors.h"

#include <array>

namespace {

// Codes as Winsock defines them; the table stays free of Windows headers so the
// texts can be checked on any platform.
constexpr std::array<socket_error_entry, 51> error_table{{
    {10013, "Permission denied."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10047, "Address family not supported by protocol family."},
    {10037, "Operation already in progress."},
    {10053, "Software caused connection abort."},
    {10061, "Connection refused."},
    {10054, "Connection reset by peer."},
    {10039, "Destination address required."},
    {10014, "Bad address."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10036, "Operation now in progress."},
    {10004, "Interrupted function call."},
    {10022, "Invalid argument."},
    {10056, "Socket is already connected."},
    {10024, "Too many open files."},
    {10040, "Message too long."},
    {10050, "Network is down."},
    {10052, "Network dropped connection on reset."},
    {10051, "Network is unreachable."},
    {10055, "No buffer space available."},
    {10042, "Bad protocol option."},
    {10057, "Socket is not connected."},
    {10038, "Socket operation on non-socket."},
    {10045, "Operation not supported."},
    {10046, "Protocol family not supported."},
    {10067, "Too many processes."},
    {10043, "Protocol not supported."},
    {10041, "Protocol wrong type for socket."},
    {10058, "Cannot send after socket shutdown."},
    {10044, "Socket type not supported."},
    {10060, "Connection timed out."},
    {10109, "Class type not found."},
    {10035, "Resource temporarily unavailable."},
    {11001, "Host not found."},
    {6, "Specified event object handle is invalid."},
    {87, "One or more parameters are invalid."},
    {10104, "Invalid procedure table from service provider."},
    {10105, "Invalid service provider version number."},
    {996, "Overlapped I/O event object not in signaled state."},
    {997, "Overlapped operations will complete later."},
    {8, "Insufficient memory available."},
    {10093, "Successful WSAStartup not yet performed."},
    {11004, "Valid name, no data record of requested type."},
    {11003, "This is a non-recoverable error."},
    {10106, "Unable to initialize a service provider."},
    {10107, "System call failure."},
    {10091, "Network subsystem is unavailable."},
    {11002, "Non-authoritative host not found."},
    {10092, "WINSOCK.DLL version out of range."},
}};

}  // namespace

// Covers the table in place, without a copy. The entry count is written out in the array's type: a
// new entry needs it raised, and a count set too high would add entries with code 0 and an empty
// text.
std::span<const socket_error_entry> socket_error_table()
{
    return error_table;
}

std::string_view socket_error_text(int code)
{
    // Code 10061 matches at the seventh entry and gives "Connection refused."; were a code listed
    // twice, the earlier entry would win.
    for (const socket_error_entry& entry : error_table) {
        if (entry.code == code) return entry.text;
    }
    // Code 0 ends here too, as no entry has it, so a cleared error gets no text.
    return {};
}
