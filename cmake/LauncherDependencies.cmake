# Every third-party library, found once and exposed as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)

# SimpleIni is header-only.
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)
add_library(SimpleIni INTERFACE)
target_include_directories(SimpleIni SYSTEM INTERFACE ${SIMPLEINI_INCLUDE_DIR})
# Header-only use: Debian's header keeps the template bodies behind SI_IMPLEMENTATION
# and ships without the converter sources of its default mode. Narrow documents only:
# values stay the file's raw UTF-8 bytes.
target_compile_definitions(SimpleIni INTERFACE SI_IMPLEMENTATION SI_NO_CONVERSION)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network)
find_package(Qt6 6.4 QUIET COMPONENTS WebEngineWidgets WebEngineCore WebChannel WebSockets Test)
