# Fails when PROGRAM names libcurl among the libraries loaded at its start.
execute_process(COMMAND readelf --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed OR NOT dynamic MATCHES "\\(NEEDED\\)")
  message(FATAL_ERROR "cannot read the dynamic section of ${PROGRAM}")
endif()
if(dynamic MATCHES "libcurl")
  message(FATAL_ERROR "${PROGRAM} loads libcurl at start; link curl_on_demand instead of CURL::libcurl")
endif()
