#include "platform/Picture.h"

#include <atomic>
#include <stdexcept>

namespace {
std::atomic<IPictureDecoder*> gDecoder{nullptr};
}  // namespace

IPictureDecoder& PictureDecoder() {
  IPictureDecoder* decoder = gDecoder.load();
  if (!decoder) throw std::logic_error("No picture decoder is installed");
  return *decoder;
}

IPictureDecoder* SetPictureDecoder(IPictureDecoder* ADecoder) { return gDecoder.exchange(ADecoder); }
