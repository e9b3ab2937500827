// SPDX-License-Identifier: MIT
#include "send_room.h"

#include <limits>

namespace kestrawing::live {

// Windows does not tell how much of a socket's send buffer still waits to be sent (before
// Windows 10 1703 not at all). Every message is offered whole: what the system does not take at
// once is finished before the next message is started, or dropped at the answer's deadline with
// its connection, so none is torn either way; a page that does not read is let go at that
// deadline, not at once.
std::optional<size_t> send_room(boost::asio::ip::tcp::socket&) { return std::numeric_limits<size_t>::max(); }

}  // namespace kestrawing::live
