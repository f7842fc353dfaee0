# The Debian package, made with "cpack -G DEB" in a configured build folder:
# bindorel_<version>_<arch>.deb, installable with "apt-get install ./bindorel_<version>_<arch>.deb".

set(CPACK_PACKAGE_NAME bindorel)
set(CPACK_PACKAGE_VENDOR Morvelan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvelan <bindorel@morvelan.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://morvelan.example)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare PDFs for printing as folded A5 booklets")
# Lines of at most 80 characters, as Debian's policy asks for the extended description.
set(CPACK_PACKAGE_DESCRIPTION
    "Bindorel puts the pages of a PDF into saddle-stitch order, pads them with blank\n"
    "pages to a multiple of four and writes either print-ready A4 landscape sheets\n"
    "carrying two pages side by side, or only the reordered pages. Long documents\n"
    "are split into signatures, one PDF each plus a print plan. Everything happens\n"
    "locally.\n"
    "\n"
    "The package holds the window program bindorel (German user interface) and the\n"
    "command-line tool bindorel-cli for batches.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends comes from the shared libraries the programs link (dpkg-shlibdeps): Qt's X11 platform plugin
# is in libqt6gui6 and fontconfig brings a font, so nothing is added by hand. The packaging test checks
# that the runtime packages of scripts/packages.txt end up in Depends or Recommends and starts the window
# without the files of qt6-qpa-plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs do better with, but start and make booklets without: Qt's German texts in the file
# dialogs and menus; a print server for "Drucken…" and --print (libcups talks to a local one, or to the
# one cups-client is set up for; lpstat also names the printers for the shell completion); xdg-open
# for opening the output and the help pages; the Wayland plugin, without which Wayland sessions fall
# back to XWayland; the fonts that generated text of forms and annotations is drawn in, which cover
# Latin, Greek, Cyrillic, Arabic and Hebrew.
set(BINDOREL_DEBIAN_RECOMMENDS
  qt6-translations-l10n
  "cups-daemon | cups-client"
  xdg-utils
  qt6-wayland
  fonts-dejavu-core
  fonts-noto-core
)
list(JOIN BINDOREL_DEBIAN_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

# The same commit gives the same package: every file's date is the commit's (SOURCE_DATE_EPOCH, which
# cpack reads; see PackageDates.cmake) and the compressed files carry no date of their own.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageDates.cmake)
set(CPACK_BINDOREL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_BINDOREL_CHANGELOG ${PROJECT_SOURCE_DIR}/data/debian/changelog)

include(CPack)

# A stripped install (cpack strips) also drops the compiler's .comment section, as Debian's own packages
# do: it names only the compiler, in every binary.
if(CMAKE_OBJCOPY)
  foreach(program bindorel-cli bindorel)
    if(TARGET ${program})
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                          COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
  endforeach()
endif()
