# Authenticode signatures for the Windows programs. Windows shows an elevated
# program's publisher in the consent prompt only when the program is signed;
# download filters and virus scanners judge it the same way. Unsigned is the
# default; a release build names the publisher's code-signing certificate:
#
#   -DTW_SIGN_CERT=chain.pem -DTW_SIGN_KEY=key.pem     (PEM or DER files)
#   -DTW_SIGN_PKCS12=publisher.p12                     (certificate and key in one)
#
# A protected key or PKCS#12 file is opened with the password in the
# environment variable that TW_SIGN_PASSWORD_ENV names, read by the signing
# step at build time: it never enters the cache, the build files or a command
# line. TW_SIGN_TIMESTAMP_URL adds an RFC 3161 time stamp, which keeps the
# signature valid after the certificate expires.
set(TW_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate (chain) for the Windows programs; with TW_SIGN_KEY")
set(TW_SIGN_KEY "" CACHE FILEPATH "Private key of TW_SIGN_CERT")
set(TW_SIGN_PKCS12 "" CACHE FILEPATH "Code-signing certificate and key in one PKCS#12 file, instead of TW_SIGN_CERT/KEY")
set(TW_SIGN_PASSWORD_ENV "TW_SIGN_PASSWORD" CACHE STRING
    "Name of the environment variable that holds the key's password when the programs are built")
set(TW_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signatures; empty: none")

set(TW_SIGNING OFF)
if(TW_SIGN_PKCS12 AND (TW_SIGN_CERT OR TW_SIGN_KEY))
  message(FATAL_ERROR "Name either TW_SIGN_PKCS12 or TW_SIGN_CERT with TW_SIGN_KEY, not both.")
elseif(TW_SIGN_PKCS12)
  set(_tw_sign_files ${TW_SIGN_PKCS12})
  set(_tw_sign_args --pkcs12 ${TW_SIGN_PKCS12})
  set(TW_SIGNING ON)
elseif(TW_SIGN_CERT OR TW_SIGN_KEY)
  if(NOT (TW_SIGN_CERT AND TW_SIGN_KEY))
    message(FATAL_ERROR "TW_SIGN_CERT and TW_SIGN_KEY go together: the certificate and its private key.")
  endif()
  set(_tw_sign_files ${TW_SIGN_CERT} ${TW_SIGN_KEY})
  set(_tw_sign_args --cert ${TW_SIGN_CERT} --key ${TW_SIGN_KEY})
  set(TW_SIGNING ON)
endif()

if(TW_SIGNING)
  foreach(_file ${_tw_sign_files})
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "The signing file ${_file} does not exist.")
    endif()
  endforeach()
  find_program(TW_OSSLSIGNCODE osslsigncode REQUIRED)
  if(NOT TW_SIGN_PASSWORD_ENV MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "TW_SIGN_PASSWORD_ENV must name an environment variable, not hold the password.")
  endif()
  list(APPEND _tw_sign_args --password-env ${TW_SIGN_PASSWORD_ENV})
  if(TW_SIGN_TIMESTAMP_URL)
    list(APPEND _tw_sign_args --timestamp ${TW_SIGN_TIMESTAMP_URL})
  endif()
  message(STATUS "Windows programs are signed (SHA-256) with ${_tw_sign_files}")
endif()

# tw_sign_windows_program(TARGET DESCRIPTION text): signs the target's file as
# the last step of its build, when signing is configured; else nothing.
function(tw_sign_windows_program target)
  cmake_parse_arguments(S "" "DESCRIPTION" "" ${ARGN})
  if(NOT TW_SIGNING)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sign_windows_program.sh --osslsigncode ${TW_OSSLSIGNCODE}
            ${_tw_sign_args} --description ${S_DESCRIPTION} --file $<TARGET_FILE:${target}>
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
