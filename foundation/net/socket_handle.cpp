/*
 * Pairs a successful WSAStartup with one WSACleanup; a failed start skips it.
 */
#include "foundation/net/socket_handle.h"

winsock_session::winsock_session()
{
    WSADATA data;
    error_ = WSAStartup(MAKEWORD(2, 0), &data);
}

winsock_session::~winsock_session()
{
    if (started()) WSACleanup();
}
