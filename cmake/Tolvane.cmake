# Helpers shared by every folder: one library target per source folder, one test program per
# test folder, sanitizer and fuzzing flags applied to everything alike.

if(TOLVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(TOLVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TOLVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TOLVANE_SANITIZE must be empty, address or thread")
endif()

if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

set(TOLVANE_ALL_LIBRARIES "" CACHE INTERNAL "")

# tolvane_library(<name> DEPS <targets...> [SYSTEM <libs...>])
# Collects every .cpp of the calling folder; a folder without sources yet is an interface target.
function(tolvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM})
  endif()
  set(TOLVANE_ALL_LIBRARIES ${TOLVANE_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# tolvane_tests(<name> DEPS <targets...> [LABELS <labels...>])
# One GoogleTest program of every *.cpp in the calling test folder; each test runs in its own
# process (so each gets its own temporary XDG folders from the shared test main).
function(tolvane_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tolvane_test_support ${ARG_DEPS})
  # gtest_discover_tests passes properties on as single words, so each program gets one label.
  if("thread" IN_LIST ARG_LABELS)
    set(label thread)
  else()
    set(label plain)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()
