/*
 * The socket layer's names as the listing services (the two reporters and
 * the server list) use them, without their namespaces, and what the
 * reporters share of how they read their sockets.
 */
#pragma once

#include "Engine/IoNetwork/SocketLayer.h"

namespace tovi::matchmaking {

using kov2::socketLayer;
using platform::c_invalidSocket;
using platform::SocketAddress;
using platform::SocketHandle;

// Datagrams one poll of a reporter takes in; more wait for the next frame.
constexpr int c_maxDatagramsPerPoll = 256;

} // namespace tovi::matchmaking
