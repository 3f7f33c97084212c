# Gives the laid-out English language file the online alarm clock's page (entry 163) on the host
# the build chose, unless the file names a page of its own. Run with -DLANG_FILE= -DHOST=.
file(READ ${LANG_FILE} text)
if(NOT text MATCHES "\n0*163=")
  file(APPEND ${LANG_FILE} "0163=https://${HOST}/\r\n")
endif()
