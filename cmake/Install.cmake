# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it
# (`cpack -G DEB`, driven by scripts/package.sh). Data sources live in data/.

include(GNUInstallDirs)
# The package's documentation folder is named after the package, not the CMake project (whose
# CMAKE_INSTALL_DOCDIR the Qt packages have already fixed by the time this runs).
set(VEMTRA_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/vemtra")

set(VEMTRA_APP_ID "org.vemtra.vemtra")
set(VEMTRA_DATA "${PROJECT_SOURCE_DIR}/data")
set(VEMTRA_DATA_OUT "${PROJECT_BINARY_DIR}/data")

install(TARGETS vemtra-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: the version and date come from the project; installed gzip-compressed without a
# time stamp, so the package's bytes depend only on its sources.
set(VEMTRA_MAN_PAGES vemtra-calc)
if(VEMTRA_BUILD_APP)
    list(APPEND VEMTRA_MAN_PAGES vemtra)
endif()
set(VEMTRA_DATA_OUTPUTS)
foreach(page IN LISTS VEMTRA_MAN_PAGES)
    configure_file(${VEMTRA_DATA}/man/${page}.1.in ${VEMTRA_DATA_OUT}/man/${page}.1 @ONLY)
    add_custom_command(
        OUTPUT ${VEMTRA_DATA_OUT}/man/${page}.1.gz
        COMMAND gzip -9nkf ${VEMTRA_DATA_OUT}/man/${page}.1
        DEPENDS ${VEMTRA_DATA_OUT}/man/${page}.1
        VERBATIM)
    list(APPEND VEMTRA_DATA_OUTPUTS ${VEMTRA_DATA_OUT}/man/${page}.1.gz)
    install(FILES ${VEMTRA_DATA_OUT}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

if(VEMTRA_BUILD_APP)
    install(TARGETS vemtra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${VEMTRA_DATA}/${VEMTRA_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${VEMTRA_DATA}/${VEMTRA_APP_ID}.metainfo.xml.in
                   ${VEMTRA_DATA_OUT}/${VEMTRA_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${VEMTRA_DATA_OUT}/${VEMTRA_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${VEMTRA_DATA}/mime/${VEMTRA_APP_ID}.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

    # The icon: the drawing itself, and the two fixed sizes rendered from it.
    set(icon_svg ${VEMTRA_DATA}/icons/${VEMTRA_APP_ID}.svg)
    install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    find_program(VEMTRA_RSVG_CONVERT rsvg-convert)
    if(NOT VEMTRA_RSVG_CONVERT)
        message(FATAL_ERROR "rsvg-convert renders the icon: install librsvg2-bin "
                            "(scripts/setup.sh does)")
    endif()
    foreach(size 48 256)
        set(png ${VEMTRA_DATA_OUT}/icons/${size}x${size}/${VEMTRA_APP_ID}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${VEMTRA_DATA_OUT}/icons/${size}x${size}
            COMMAND ${VEMTRA_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
                    ${icon_svg}
            DEPENDS ${icon_svg}
            VERBATIM)
        list(APPEND VEMTRA_DATA_OUTPUTS ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()

# The Debian package. dpkg-shlibdeps finds the libraries' packages; the Qt platform plugins are
# loaded at run time, so no library link names them: they are listed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemtra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vemtra")
set(CPACK_PACKAGE_CONTACT "Vemtra maintainers <maintainers@vemtra.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The certificate's PDF embeds Liberation Sans and Mono; without them Qt embeds a fallback.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "least-squares calibration polynomials for instruments")
# CPack indents these lines and marks the empty one itself; the summary is the synopsis.
set(CPACK_PACKAGE_DESCRIPTION
    "Vemtra fits a calibration polynomial of order 1 to 5 to pairs of raw readings
and reference values, in 80-bit extended precision, and writes a report with
the coefficients, every point with its calculated value and difference, and
the standard deviation.

The package holds the desktop application vemtra and the command-line tool
vemtra-calc, which writes the same report from an input file.")

# Debian's machine-readable copyright (the licence text itself is the system's common GPL-3)
# and a changelog, both of which a package's documentation folder carries.
execute_process(COMMAND date --utc --rfc-email --date=${VEMTRA_RELEASE_DATE}T12:00:00Z
                OUTPUT_VARIABLE VEMTRA_RELEASE_DATE_EMAIL OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${VEMTRA_DATA}/debian/changelog.in ${VEMTRA_DATA_OUT}/doc/changelog @ONLY)
add_custom_command(
    OUTPUT ${VEMTRA_DATA_OUT}/doc/changelog.gz
    COMMAND gzip -9nkf ${VEMTRA_DATA_OUT}/doc/changelog
    DEPENDS ${VEMTRA_DATA_OUT}/doc/changelog
    VERBATIM)
list(APPEND VEMTRA_DATA_OUTPUTS ${VEMTRA_DATA_OUT}/doc/changelog.gz)
install(FILES ${VEMTRA_DATA}/debian/copyright ${VEMTRA_DATA_OUT}/doc/changelog.gz
        DESTINATION ${VEMTRA_DOCDIR})
# The certificate's example lab profile and data, complete and usable as they are.
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/lab-profile.json
              ${PROJECT_SOURCE_DIR}/docs/examples/certificate-data.json
        DESTINATION ${VEMTRA_DOCDIR}/examples)

add_custom_target(vemtra_data ALL DEPENDS ${VEMTRA_DATA_OUTPUTS})

include(CPack)
