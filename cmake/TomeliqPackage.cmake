# What the Debian package and `cmake --install` lay down: the two programs, the menu entry, the
# icon, the AppStream data, the manual pages and the package's copyright and changelog.
# `make package` (cpack) writes build/tomeliq_<version>_amd64.deb from the same install rules.
include(GNUInstallDirs)
# Packaging never builds: `make package` builds first, and the package test must not rebuild the
# tree under the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TOMELIQ_APP_ID jp.brivane.Tomeliq)
set(data_dir ${CMAKE_SOURCE_DIR}/data)
set(out_dir ${CMAKE_BINARY_DIR}/data)

install(TARGETS tomeliq tomeliq-web RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data_dir}/${TOMELIQ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_dir}/${TOMELIQ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data_dir}/icons/${TOMELIQ_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The PNG sizes are drawn from the one SVG at build time.
find_program(TOMELIQ_RSVG_CONVERT rsvg-convert REQUIRED)
set(generated_files)
foreach(size IN ITEMS 48 128 256)
  set(png ${out_dir}/icons/${size}x${size}/${TOMELIQ_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/icons/${size}x${size}
    COMMAND ${TOMELIQ_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
            ${data_dir}/icons/${TOMELIQ_APP_ID}.svg
    DEPENDS ${data_dir}/icons/${TOMELIQ_APP_ID}.svg
    VERBATIM)
  list(APPEND generated_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the changelog go in gzip-compressed, without a time stamp, as Debian wants.
find_program(TOMELIQ_GZIP gzip REQUIRED)
function(tomeliq_gzip input output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TOMELIQ_GZIP} -9 --no-name --force --keep ${input}
    DEPENDS ${input}
    VERBATIM)
endfunction()

foreach(page IN ITEMS tomeliq tomeliq-web)
  configure_file(${data_dir}/man/${page}.1.in ${out_dir}/man/${page}.1 @ONLY)
  tomeliq_gzip(${out_dir}/man/${page}.1 ${out_dir}/man/${page}.1.gz)
  list(APPEND generated_files ${out_dir}/man/${page}.1.gz)
  install(FILES ${out_dir}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${data_dir}/debian/changelog ${out_dir}/doc/changelog COPYONLY)
tomeliq_gzip(${out_dir}/doc/changelog ${out_dir}/doc/changelog.gz)
list(APPEND generated_files ${out_dir}/doc/changelog.gz)
install(FILES ${out_dir}/doc/changelog.gz ${data_dir}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tomeliq)

add_custom_target(install_data ALL DEPENDS ${generated_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tomeliq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brivane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for daily and monthly work reports")
# Lines under 80 columns: the control file keeps them as written.
set(CPACK_PACKAGE_DESCRIPTION
    "Tomeliq writes Japanese work reports: one daily report per day and one
monthly report per month, each a plain-text or Markdown file in a data
folder of the user's choosing, one folder per year. It opens one window
per user; tomeliq-web serves the same editor to a browser on loopback.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(TOMELIQ_PACKAGE_MAINTAINER "Brivane <tomeliq@brivane.jp>" CACHE STRING "Maintainer field of the .deb")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOMELIQ_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brivane.jp/tomeliq/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A Japanese font is needed to show a report at all: one of Debian 12's, as alternatives. The
# emoji font only for emoji in reports.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
