# The product profile: every address the wizard talks to and the publisher keys
# it trusts are fixed at build time. "sandbox" points everything at the loopback
# sandbox server (tools/sandbox); "release" uses the vendor's hosts.
set(TW_PROFILE "sandbox" CACHE STRING "Product profile: sandbox or release")
set_property(CACHE TW_PROFILE PROPERTY STRINGS sandbox release)

# The sandbox's fixed ports lie below the system's ephemeral port range
# (/proc/sys/net/ipv4/ip_local_port_range, 32768-60999 on Debian), where the
# system never hands one out: neither a test server bound to port 0 nor the
# local end of any connection can hold them while the sandbox wants them.
set(TW_SANDBOX_PORT 27815 CACHE STRING "Fixed loopback port of the sandbox server (HTTP), outside the ephemeral range")
set(TW_SANDBOX_TLS_PORT 27816 CACHE STRING "Fixed loopback port of the sandbox server (HTTPS), outside the ephemeral range")
# A build folder configured before the move keeps the old ports in its cache,
# and the sandbox addresses made from them (moved below, once they are read).
set(_port_vars TW_SANDBOX_PORT TW_SANDBOX_TLS_PORT)
set(_former_ports 47815 47816)
set(_ports 27815 27816)
set(_moved_ports "")
foreach(_var _old _new IN ZIP_LISTS _port_vars _former_ports _ports)
  if(${_var} STREQUAL _old)
    set_property(CACHE ${_var} PROPERTY VALUE "${_new}")
    list(APPEND _moved_ports "${_old}:${_new}")
  endif()
endforeach()
if(EXISTS /proc/sys/net/ipv4/ip_local_port_range)
  file(READ /proc/sys/net/ipv4/ip_local_port_range _ephemeral)
  string(REGEX MATCHALL "[0-9]+" _ephemeral "${_ephemeral}")
  list(GET _ephemeral 0 _ephemeral_low)
  list(GET _ephemeral 1 _ephemeral_high)
  foreach(_port ${TW_SANDBOX_PORT} ${TW_SANDBOX_TLS_PORT})
    if(_port GREATER_EQUAL _ephemeral_low AND _port LESS_EQUAL _ephemeral_high)
      message(WARNING "Sandbox port ${_port} lies in this system's ephemeral port range "
                      "${_ephemeral_low}-${_ephemeral_high}: any connection may hold it and the sandbox "
                      "then cannot listen. Choose TW_SANDBOX_PORT/TW_SANDBOX_TLS_PORT outside that range.")
    endif()
  endforeach()
endif()

# The sandbox's test key: its private half is committed for the loopback sandbox,
# so it is the sandbox's default and is refused in a release build below.
set(_sandbox_pub "${CMAKE_SOURCE_DIR}/tools/sandbox/keys/sandbox.pub")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_sandbox_pub}")
file(STRINGS "${_sandbox_pub}" _sandbox_key REGEX "^RW[A-Za-z0-9+/]+$" LIMIT_COUNT 1)

if(TW_PROFILE STREQUAL "sandbox")
  set(_site     "http://127.0.0.1:${TW_SANDBOX_PORT}/")
  set(_ads      "http://127.0.0.1:${TW_SANDBOX_PORT}")
  set(_agree    "https://127.0.0.1:${TW_SANDBOX_TLS_PORT}")
  set(_ga_host  "127.0.0.1:${TW_SANDBOX_PORT}")
  set(_package  "http://127.0.0.1:${TW_SANDBOX_PORT}/download/Tillwright_Setup.exe")
  set(_keys     "${_sandbox_key}")
  set(_ca       "${CMAKE_SOURCE_DIR}/tools/sandbox/tls/sandbox-ca.pem")
elseif(TW_PROFILE STREQUAL "release")
  set(_site     "https://www.tillwright.example/")
  set(_ads      "https://ads.tillwright.example")
  set(_agree    "https://www.corvane.example")
  set(_ga_host  "www.google-analytics.com")
  set(_package  "https://download.tillwright.example/Tillwright_Setup.exe")
  set(_keys     "")
  set(_ca       "")
else()
  message(FATAL_ERROR "TW_PROFILE must be 'sandbox' or 'release', not '${TW_PROFILE}'")
endif()

set(TW_SITE_URL            "${_site}"    CACHE STRING "Product web site: scheme, host and a closing '/'")
set(TW_ADS_SERVER_URL      "${_ads}"     CACHE STRING "Ad server: scheme and host, no closing '/'")
set(TW_AGREEMENT_SITE_URL  "${_agree}"   CACHE STRING "Maker's web site serving the agreements: https scheme and host")
set(TW_ANALYTICS_HOST      "${_ga_host}" CACHE STRING "Analytics collection host (host[:port]); scheme http and /collect are fixed")
set(TW_INSTALL_PACKAGE_URL "${_package}" CACHE STRING "Address of the install package")
foreach(_move IN LISTS _moved_ports)
  string(REPLACE ":" ";" _move "${_move}")
  list(GET _move 0 _old)
  list(GET _move 1 _new)
  foreach(_var TW_SITE_URL TW_ADS_SERVER_URL TW_AGREEMENT_SITE_URL TW_ANALYTICS_HOST TW_INSTALL_PACKAGE_URL)
    string(REPLACE "127.0.0.1:${_old}" "127.0.0.1:${_new}" _value "${${_var}}")
    set_property(CACHE ${_var} PROPERTY VALUE "${_value}")
  endforeach()
endforeach()
set(TW_ANALYTICS_TRACK_ID  "UA-48213077-3" CACHE STRING "Analytics property id")
set(TW_APP_ID              "{6A3F1C2E-9B7D-4E58-A0C4-3D2B8F71E965}" CACHE STRING "Installer AppId (registry GUID form)")
set(TW_PUBLISHER_KEYS      "${_keys}" CACHE STRING "Pinned minisign public keys (base64 lines), separated by ';'")
# A sandbox cache made before the key existed would pin nothing and refuse
# every package; it gets the test key instead.
if(TW_PROFILE STREQUAL "sandbox" AND TW_PUBLISHER_KEYS STREQUAL "")
  set_property(CACHE TW_PUBLISHER_KEYS PROPERTY VALUE "${_sandbox_key}")
endif()
if(TW_PUBLISHER_KEYS STREQUAL "")
  message(FATAL_ERROR "TW_PROFILE=${TW_PROFILE} pins no publisher key: the wizard would refuse every package. "
                      "Set -DTW_PUBLISHER_KEYS to the base64 line of your minisign public key file "
                      "(several keys separated by ';').")
endif()
foreach(_key IN LISTS TW_PUBLISHER_KEYS)
  if(_key STREQUAL "")
    continue()
  endif()
  # "Ed", an 8-byte key id and a 32-byte Ed25519 key: 42 bytes, 56 base64 characters.
  string(LENGTH "${_key}" _key_length)
  if(NOT _key MATCHES "^RW[A-Za-z0-9+/]+$" OR NOT _key_length EQUAL 56)
    message(FATAL_ERROR "TW_PUBLISHER_KEYS: '${_key}' is not a minisign public key line "
                        "(the second line of the .pub file, 56 characters beginning with RW).")
  endif()
  if(TW_PROFILE STREQUAL "release" AND _key STREQUAL _sandbox_key)
    message(FATAL_ERROR "TW_PUBLISHER_KEYS pins the sandbox test key, whose private key is in the repository: "
                        "a release build must pin only the vendor's own keys.")
  endif()
endforeach()
set(TW_EXTRA_CA_FILE       "${_ca}"  CACHE STRING "Extra CA bundle trusted besides the system's (sandbox TLS only)")

set(TW_PROFILE_HEADER_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/ProductSettings.h.in ${TW_PROFILE_HEADER_DIR}/ProductSettings.h @ONLY)
