# Turns one manual page from scdoc's source form into roff:
#   cmake -DSCDOC=scdoc -DIN=page.1.scd -DOUT=page.1 -P scdoc_page.cmake
# The output is written only when scdoc succeeds, so a failed build leaves
# no page behind that a later build would take for up to date.
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${IN}" OUTPUT_VARIABLE roff ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc could not read ${IN}: ${problem}")
endif()
# The man macros turn hyphenation back on at .TH; option and field names
# such as repair_count must not be broken at a hyphen that is not theirs.
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" roff "${roff}")
file(WRITE "${OUT}" "${roff}")
