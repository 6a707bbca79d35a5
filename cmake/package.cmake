# The Debian package: `cpack -G DEB` in the build folder makes dor4_<version>_<arch>.deb.
# The libraries it links come from dpkg-shlibdeps; what it opens by name at run time
# (faces, soundfont, speech data and dictionary) is listed here.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nanahoshi Dor4 developers")
set(CPACK_PACKAGE_CONTACT "${DOR4_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "route-bus fare board simulator")
set(CPACK_PACKAGE_DESCRIPTION
    "A re-creation of the fare board that hangs at the front of a Japanese
route bus: 80 seven-segment price elements under numbered-ticket labels,
and a small operator console that sets a route and section, steps from
stop to stop, plays sounds, speaks the announcements and previews the
numbered ticket. Comes with sample routes and with three tools: hy3conv
makes fare files from CSV tables and GTFS-JP feeds, tpsay prints and
speaks the readings of announcement files, and tickettool checks a
ticket plug-in and draws its ticket.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOR4_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound, speech, video and zip libraries are opened at run time (src/sound/audiolibs.cpp, src/reading/mecabpass.cpp,
# src/record/avlib.cpp, src/gtfs/ziplib.cpp), so dpkg-shlibdeps does not see them: they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dseg, fonts-ipafont-gothic, fonts-ipafont-mincho, timgm6mb-soundfont, espeak-ng-data, mecab-ipadic-utf8, open-jtalk, open-jtalk-mecab-naist-jdic, libsdl2-2.0-0, libsdl2-mixer-2.0-0, libespeak-ng1, libmecab2, libavcodec59, libavformat59, libavutil57, libswscale6, libswresample4, libzip4")
# Qt's own dialogs in Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
