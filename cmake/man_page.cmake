# Writes the tool's man page, made by the tool from its own help texts, as a gzip file.
#   cmake -DCLI=path/to/quorvane-cli -DOUTPUT=quorvane-cli.1.gz -DGZIP=gzip -P man_page.cmake
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
execute_process(COMMAND "${CLI}" --man OUTPUT_FILE "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --man failed: ${status}")
endif()
# -n leaves name and time out, so the same page gives the same bytes.
execute_process(COMMAND "${GZIP}" -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${status}")
endif()
