# libpng, built static from Debian's source package that scripts/setup.sh
# unpacks into build/libpng/source: once per build folder, with this build's
# compiler (natively with its sanitizers, so the fuzz targets see into the
# decoder) but without this project's warning flags. Defines the imported
# target `libpng`, which brings zlib along.
include(ExternalProject)

set(QM_LIBPNG_SOURCE "${PROJECT_SOURCE_DIR}/build/libpng/source" CACHE PATH "Unpacked libpng source tree")
if(NOT EXISTS "${QM_LIBPNG_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "libpng's source is missing in ${QM_LIBPNG_SOURCE}: run scripts/setup.sh")
endif()

set(libpng_prefix "${CMAKE_BINARY_DIR}/third_party/libpng")
set(libpng_install "${libpng_prefix}/install")
set(libpng_archive "${libpng_install}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}png16${CMAKE_STATIC_LIBRARY_SUFFIX}")

set(libpng_args
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
if(QM_NATIVE)
  set(libpng_flags ${QM_SANITIZE})
  if(QM_FUZZ)
    list(APPEND libpng_flags -fsanitize=fuzzer-no-link)
  endif()
  list(JOIN libpng_flags " " libpng_flags)
  list(APPEND libpng_args "-DCMAKE_C_FLAGS=${libpng_flags}")
else()
  list(APPEND libpng_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
endif()

ExternalProject_Add(libpng_build
  SOURCE_DIR "${QM_LIBPNG_SOURCE}"
  PREFIX "${libpng_prefix}"
  INSTALL_DIR "${libpng_install}"
  CMAKE_ARGS ${libpng_args}
  BUILD_BYPRODUCTS "${libpng_archive}"
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# An imported target's include folder must exist when the build is configured.
file(MAKE_DIRECTORY "${libpng_install}/include")
add_library(libpng STATIC IMPORTED GLOBAL)
set_target_properties(libpng PROPERTIES
  IMPORTED_LOCATION "${libpng_archive}"
  INTERFACE_INCLUDE_DIRECTORIES "${libpng_install}/include"
  INTERFACE_LINK_LIBRARIES z)
add_dependencies(libpng libpng_build)
