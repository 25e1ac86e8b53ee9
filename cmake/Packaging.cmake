# The Debian package: `cpack -G DEB` in the build folder packs what `cmake --install` installs,
# under /usr. dpkg-shlibdeps names the run-time libraries the programs link (Qt 6, SQLite, libpq,
# shapelib, pxlib, zlib); what they load at run time without linking it is named below.
set(CHRONODEX_MAINTAINER "The Chronodex developers <packaging@chronodex.org>"
  CACHE STRING "The maintainer named by the Debian package and its change log")
set(CHRONODEX_PACKAGE_RELEASE 1 CACHE STRING "The Debian revision of the package")
set(CHRONODEX_PACKAGE_VERSION ${PROJECT_VERSION}-${CHRONODEX_PACKAGE_RELEASE})
# The maintainer and the version are also those of the change log (dist/debian/changelog.in).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chronodex)
set(CPACK_PACKAGE_VENDOR "The Chronodex developers")
set(CPACK_PACKAGE_CONTACT ${CHRONODEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time and attendance for employers with one or more branches")
# The lines of the long description stay within 80 columns, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
  "Employees punch in and out on time clocks with their cards. Chronodex fetches
the punches from the clocks over a serial line or a modem, turns them into paid
punch days under each group's rules, lets a supervisor review and correct the
days, prints the reports, writes the hours for several payroll packages, and
backs up and verifies its data.
The package holds the main program (chronodex), the clock list (poll), the
backup window (backup), the alias tool of installers (createalias), the command
line for schedulers and scripts (chronodex-cli) and a clock simulator
(clocksim).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CHRONODEX_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's French texts (the windows stay English without them) and the fonts of the reports.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
