find_package(ZLIB REQUIRED)
pkg_check_modules(BENCH_XML_YARDSTICKS REQUIRED IMPORTED_TARGET expat pugixml)
target_link_libraries(bench_xml PRIVATE ZLIB::ZLIB PkgConfig::BENCH_XML_YARDSTICKS)
