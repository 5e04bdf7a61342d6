# The Debian package of the app and qvtool: "cpack -G DEB" in the build folder (scripts/package.sh
# builds it and checks it with lintian). It holds what "cmake --install" puts below /usr, less the
# simulator, with the dependencies dpkg-shlibdeps finds in the binaries.
set(deb_dir ${PROJECT_SOURCE_DIR}/dist/debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv-setting-tool)
set(CPACK_PACKAGE_VENDOR QV-Device)
set(CPACK_PACKAGE_CONTACT "QV-Device <support@qv-device.example.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QV_VENDOR_BASE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up QV-Device programmable keypads")
# The first line is the summary; cpack indents the rest, and an empty line becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The QV-Device Key Setting Tool finds the connected keypads (Tarn, Vell,
Kiro, Morv, Ravo), sets what each key sends and the parameters of each
channel, keeps presets and macros, backs a keypad up and updates its
firmware, in English and Japanese.

qvtool offers every device operation of the app on the command line, with
JSON output for scripts.")
# The libraries come from the binaries; Qt's platform plugins are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The system's flashing tools are used first when they are there; Wayland sessions need Qt's
# Wayland platform; the Japanese texts look best in Noto CJK.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avrdude, dfu-util, qt6-wayland, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${deb_dir}/postinst ${deb_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright and the changelog every Debian package carries; the changelog is compressed
# without a time stamp so that the package is the same from one build to the next.
execute_process(COMMAND date -u -R -d "${QV_RELEASE_DATE}" OUTPUT_VARIABLE QV_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
configure_file(${deb_dir}/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${deb_dir}/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir})

include(CPack)
