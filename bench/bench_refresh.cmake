find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(BENCH_REFRESH_YARDSTICKS REQUIRED IMPORTED_TARGET expat)
target_link_libraries(bench_refresh PRIVATE SQLite::SQLite3 ZLIB::ZLIB PkgConfig::BENCH_REFRESH_YARDSTICKS)
