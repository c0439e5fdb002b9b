// Decodes PNG pictures with Qt's image reader. Any thread.
#pragma once

#include "platform/Picture.h"

class TQtPictureDecoder : public IPictureDecoder {
 public:
  // Raises EInvalidGraphic when the bytes hold no PNG picture.
  TPictureRef DecodePng(const std::string& ABytes) override;
};
