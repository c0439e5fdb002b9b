/*
 * Holds the installed picture decoder in an atomic pointer, so threads can swap and fetch it,
 * though its lifetime stays with the installer.
 */
#include "platform/Picture.h"

#include <atomic>

#include "platform/Exception.h"

namespace {
std::atomic<IPictureDecoder*> gDecoder{nullptr};
}  // namespace

IPictureDecoder& PictureDecoder() {
  IPictureDecoder* decoder = gDecoder.load();
  if (!decoder) throw EInvalidOperation("No picture decoder is installed");
  return *decoder;
}

IPictureDecoder* SetPictureDecoder(IPictureDecoder* ADecoder) { return gDecoder.exchange(ADecoder); }
