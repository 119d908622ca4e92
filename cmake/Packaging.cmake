# `cpack -G DEB` in the build folder makes the Debian package trovegleaner_<version>_<arch>.deb. Its
# dependencies are the libraries the program links (found by dpkg-shlibdeps) plus what is loaded at run
# time only: the GStreamer plug-ins the preview player needs (WMA through libav) and Qt's window-system
# plug-ins.
set(CPACK_PACKAGE_NAME trovegleaner)
set(CPACK_PACKAGE_VERSION ${TROVEGLEANER_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find media files in web-browser caches and save them")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Trovegleaner searches the cache folder of a web browser for the music and\n"
    "video files it has kept, recognises the real type of each file from its\n"
    "first bytes, proposes proper names (artist and title for MP3 files),\n"
    "previews audio and copies the chosen files under their new names into the\n"
    "folders you keep. The interface is in Russian.")
set(CPACK_PACKAGE_CONTACT "Trovegleaner project")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, qt6-qpa-plugins, libqt6sql6-sqlite")
include(CPack)
