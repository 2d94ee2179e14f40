# The Debian package (cpack -G DEB, or scripts/make-deb.sh): the programs and
# their data under /usr, Depends from the shared libraries the binaries use
# plus the encoders and gain tools the program starts.
set(NIMBAL_PACKAGE_RELEASE 1)
set(NIMBAL_PACKAGE_VERSION ${PROJECT_VERSION}-${NIMBAL_PACKAGE_RELEASE})
set(NIMBAL_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/nimbal-audio-joiner)

# The package's copyright and its changelog (compressed, without a time stamp inside).
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${CMAKE_BINARY_DIR}/package/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$1.gz\"" sh ${CMAKE_BINARY_DIR}/package/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.Debian VERBATIM)
add_custom_target(nimbal_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz
        DESTINATION ${NIMBAL_PACKAGE_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbal-audio-joiner)
set(CPACK_PACKAGE_VENDOR "Corvantis Software")
set(CPACK_PACKAGE_CONTACT "Corvantis Software <packages@corvantis.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio joiner: joins audio files into one file")
# (Lines of at most 80 characters, as the package tools show them.)
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Nimbal Audio Joiner joins an ordered list of audio files (MP3, MP2, Musepack,"
  "Ogg Vorbis, WMA, FLAC, Monkey's Audio, M4A/MP4, WAV, WavPack, AAC) into one"
  "file in one of ten output formats, with optional silence between the files,"
  "tags for the result and a CUE sheet of the track starts. It also checks MP3"
  "and FLAC files and shows the tags of audio files. The command-line tool"
  "nimbal offers the same engine for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${NIMBAL_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NIMBAL_PRODUCT_SITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools the program starts, and the SVG icon plugin (loaded, not linked).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "lame, flac, vorbis-tools, musepack-tools, wavpack, mp3gain, vorbisgain, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
