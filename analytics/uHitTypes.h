// The one-byte enumerations every caller of the tracker uses.
#pragma once

#include <cstdint>

enum THitType : std::uint8_t {
  htPageview,
  htScreenView,
  htEvent,
  htTransaction,
  htItem,
  htSocial,
  htException,
  htTiming,
};

enum TActionTypes : std::uint8_t {
  atOpen,
  atClose,
  atStartApp,
  atCloseApp,
  atDBVersion,
  atDBConnection,
  atAppState,
  atException,
  atModule,
  atCount,
  atMiniInstaller,
};
