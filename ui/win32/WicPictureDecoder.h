// PNG pictures through the Windows Imaging Component. Any thread: each call
// joins COM on its thread for as long as it needs it.
#pragma once

#include "platform/Picture.h"

class TWicPictureDecoder : public IPictureDecoder {
 public:
  // A TWinPicture; raises EInvalidGraphic when ABytes hold no PNG picture,
  // a picture of another format included.
  TPictureRef DecodePng(const std::string& ABytes) override;
};
