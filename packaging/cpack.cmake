# The Debian package of `make package`; its dependencies come from the libraries it links,
# and SDL.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oporplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Oporplan developers <oporplan@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads SDL when it opens, so no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drill program for the transportation problem")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A student gets a random balanced transport table and builds an initial basic
plan by hand, cell by cell: by the north-west corner method, by the
double-preference method and, when the teacher lists it, by the
minimal-element method; when the teacher turns it on, the student then
improves a plan to the optimum by the method of potentials. Every wrong cell
or quantity counts an error and is answered at once; a summary of errors per
method ends the run. A class journal and a teacher's view come with it.
.
The program's texts are in Russian.")
# The sample of the teacher's settings is the administrator's to change.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/conffiles)
include(CPack)
