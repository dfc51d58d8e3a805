find_package(SQLite3 REQUIRED)
target_link_libraries(bench_engine PRIVATE SQLite::SQLite3)
