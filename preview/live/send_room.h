// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <optional>

#include <boost/asio/ip/tcp.hpp>

namespace kestrawing::live {

// What a connection's send buffer takes now without blocking, as the system counts it: its size
// less what waits in it unsent or unacknowledged. Nothing where the system does not say. A stream
// starts a frame only when the whole frame fits, so that it never sends part of one.
std::optional<size_t> send_room(boost::asio::ip::tcp::socket& socket);

}  // namespace kestrawing::live
