// The program's version, in one place: the version resource is built from
// these numbers, `drovane --version` and `drovane-sim --version` print them,
// and the build reads them (cmake/version.cmake) for the project's version,
// the manual pages, the AppStream release and the Debian package.
#pragma once

#define DROVANE_VERSION_MAJOR 1
#define DROVANE_VERSION_MINOR 0
#define DROVANE_VERSION_PATCH 0
#define DROVANE_VERSION_BUILD 1
