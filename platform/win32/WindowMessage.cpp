/*
 * Queues a message for a window and returns without waiting; true means it was posted, not that it
 * was handled.
 */
#include "platform/WindowMessage.h"

#include <windows.h>

bool PostWindowMessage(std::uint64_t AWindowHandle, std::uint32_t AMsg, std::uint64_t AWParam, std::int64_t ALParam) {
  return PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(AWindowHandle)), AMsg,
                      static_cast<WPARAM>(AWParam), static_cast<LPARAM>(ALParam)) != FALSE;
}
