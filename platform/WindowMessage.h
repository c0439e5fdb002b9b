// Posting a window message to another program's window, without waiting:
// PostMessage on Windows; on Linux a datagram to the Unix socket that stands
// for the window (platform/posix/WindowSocket.h). Lost silently when nobody
// listens, exactly like a post to a dead window. Any thread.
#pragma once

#include <cstdint>

// False when the message could not be delivered (nobody listens).
bool PostWindowMessage(std::uint64_t AWindowHandle, std::uint32_t AMsg, std::uint64_t AWParam, std::int64_t ALParam);
