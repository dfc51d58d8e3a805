# zlib makes the compressed bodies of the former bombs.
find_package(ZLIB REQUIRED)
target_link_libraries(bench_bombs PRIVATE ZLIB::ZLIB)
