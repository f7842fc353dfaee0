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
# The shared libraries give most dependencies (dpkg-shlibdeps). What the programs load or need at run
# time without linking it they do not reveal; those are listed here, one entry each, alternatives
# with "|". The packaging test checks that the runtime packages of scripts/packages.txt all end up
# in Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(BINDOREL_DEBIAN_DEPENDS
  qt6-qpa-plugins                           # the platform plugins, without which no window opens
  "fonts-dejavu-core | fonts-liberation2"   # a font, without which no text is drawn
  qt6-translations-l10n                     # Qt's German texts in the file dialogs and menus
)
list(JOIN BINDOREL_DEBIAN_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Opening the output and the help pages goes through xdg-open; Wayland sessions run natively with
# the Wayland plugin and fall back to XWayland without it. Text that forms and annotations carry is
# drawn in the system's fonts: these two cover Latin, Greek, Cyrillic, Arabic and Hebrew.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, fonts-dejavu-core, fonts-noto-core")

include(CPack)
