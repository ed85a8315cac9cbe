# cpack -G DEB: a package of everything `cmake --install` installs, under
# /usr, its dependencies worked out from the programs by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tova)
set(CPACK_PACKAGE_VENDOR "The TOVA developers")
# The Maintainer field: a name and an address, as Debian's policy wants.
set(CPACK_PACKAGE_CONTACT "TOVA developers <tova@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "salvage for damaged WordPerfect 5.0 and 5.1 documents")
# The longer text of the package's description, a line each as Debian
# shows it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "TOVA reads a damaged WordPerfect 5.0 or 5.1 document, never changes it,"
  "and writes a repaired copy under another name. The Ordinary Way keeps the"
  "document's own prefix and mends its text code by code, writing **FIX**"
  "where damaged bytes went; Drastic Surgery gives the text a sound prefix."
  ""
  "tova-scan triages a whole archive: which files are damaged, how badly,"
  "what a repair would change; it can repair them all in one go, unattended.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# bash looks in share/bash-completion/completions only through bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
include(CPack)
