// SPDX-License-Identifier: MIT
#include "send_room.h"

namespace kestrawing::live {

// Windows does not tell how much of a socket's send buffer still waits to be sent (before
// Windows 10 1703 not at all): the stream finds the buffer full by a message the system does not
// take whole at once.
std::optional<size_t> send_room(boost::asio::ip::tcp::socket&) { return std::nullopt; }

}  // namespace kestrawing::live
