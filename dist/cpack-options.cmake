# Read by cpack when it makes the package.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "The package has no maintainer: configure with -DAZ_MAINTAINER='Name <address>', "
    "or with DEBFULLNAME and DEBEMAIL set in the environment")
endif()
