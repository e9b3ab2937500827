// SPDX-License-Identifier: MIT
#include "send_room.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace kestrawing::live {

std::optional<size_t> send_room(boost::asio::ip::tcp::socket& socket) {
    const int descriptor = socket.native_handle();
    int size = 0;
    socklen_t length = sizeof size;
    int waiting = 0;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0 ||
        ::ioctl(descriptor, SIOCOUTQ, &waiting) != 0)
        return std::nullopt;
    // The system counts its own bookkeeping in the buffer's size too (it doubles a size set by
    // SO_SNDBUF for that): half of it is what data surely fills without a short write.
    const size_t room = static_cast<size_t>(size) / 2;
    return room > static_cast<size_t>(waiting) ? room - static_cast<size_t>(waiting) : 0;
}

}  // namespace kestrawing::live
