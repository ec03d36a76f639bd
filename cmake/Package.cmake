# The Debian packages, made by CPack from the build's install rules under /usr:
#
#   cpack --config build/CPackConfig.cmake -B OUT      (scripts/make_packages.sh does it all)
#
# gives OUT/tarvelo_<version>_<arch>.deb (the game) and OUT/tarvelo-relayd_<version>_<arch>.deb
# (the relay server and its systemd service).
#
# CPack rather than a debian/ folder: the packages are made in seconds from any build
# that is already there (tests/package makes them from the build the tests ran;
# scripts/make_packages.sh from a lean one with the distribution's flags), by the same
# rules `cmake --install` follows, and nothing is written outside the chosen folder. What
# debhelper would add is done here: dpkg-shlibdeps works out the library dependencies,
# the programs are stripped, the manual pages and the changelog are compressed without
# time stamps (cmake/Install.cmake), and the relay's maintainer scripts enable, start,
# stop and forget its service the way debhelper's own do (packaging/relayd-scripts/).
#
# lintian finds no errors and no warnings (tests/package fails on either). The
# informational tags kept, and why:
#   binary-has-unneeded-section .comment   CPack strips with plain `strip`, which keeps
#       the compiler's version note; a few hundred bytes.
#   package-contains-documentation-outside-usr-share-doc   the help pages in
#       share/tarvelo/tav_HELP are the game's own data: its menu opens them from there.
#   package-supports-alternative-init-but-no-init.d-script   the relay is offered as a
#       systemd service only; without systemd it is started by hand (relayd(8)).
#   hardening-no-fortify-functions, hardening-no-bindnow   only on packages made from a
#       developer build (as ./test does); scripts/make_packages.sh builds with the
#       distribution's hardening flags, which clears both.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR "The Tarvelo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TARVELO_MAINTAINER})
# The install rules run with DESTDIR and the real prefix, so that the links and the
# service's unit are made for /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game relayd)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE tarvelo)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARVELO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The game: Qt and SDL2_mixer come from dpkg-shlibdeps; what it loads or reads by name
# is named here: the window system's plugins, the font its text is drawn in and the
# sound font its tunes are played with.
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tarvelo)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, timgm6mb-soundfont")
set(CPACK_DEBIAN_GAME_DESCRIPTION "ten-pin bowling game played with the mouse
Tarvelo is a ten-pin bowling game with all of its screen text in Japanese.
The ball is dragged up the lane with the mouse: where it is let go sets the
direction, and the button held while dragging sets the hook.
.
It offers a free game against up to two computer characters or friends at
the same machine, a money game against fifteen characters who open one by
one, a challenge of ten split set-ups, and network matches of up to three
players with a chat line.")

# The relay server: no Qt at all.
set(CPACK_DEBIAN_RELAYD_PACKAGE_NAME tarvelo-relayd)
set(CPACK_DEBIAN_RELAYD_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/relayd-scripts/postinst ${PROJECT_SOURCE_DIR}/packaging/relayd-scripts/prerm
    ${PROJECT_SOURCE_DIR}/packaging/relayd-scripts/postrm)
set(CPACK_DEBIAN_RELAYD_DESCRIPTION "match server for Tarvelo network games
relayd relays the network matches of the bowling game Tarvelo on a machine
of its own, for up to three players: the same server a player's copy of the
game runs when it hosts, without its window.
.
This package runs it as the systemd service tarvelo-relayd on TCP port 7000,
as a user of its own made for each start and with the system read-only.")

include(CPack)
