include(GNUInstallDirs)
include(GoogleTest)

# The 32-bit programs have the names of the 64-bit ones, and both builds may be installed into one prefix.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  set(CMAKE_INSTALL_BINDIR ${CMAKE_INSTALL_LIBDIR}/bin)
endif()

function(dravik_add_folders)
  foreach(folder IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt. Those folders add no others.
function(dravik_add_folders_below)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    if(folder AND (DRAVIK_DESKTOP OR NOT folder MATCHES "(^|/)desktop(/|$)"))
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()

# The sources in and below the current folder, less the programs' entry points (main.cpp, *_main.cpp)
# and less the sub-folders that have a CMakeLists.txt of their own.
function(dravik_folder_sources result)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp *.h)
  list(FILTER sources EXCLUDE REGEX "(^|/|_)main\\.cpp$")
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    if(folder)
      list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endif()
  endforeach()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# dravik_library(<name> [PUBLIC <libraries>] [PRIVATE <libraries>]): the current folder as a library.
function(dravik_library name)
  cmake_parse_arguments(arg "" "" "PUBLIC;PRIVATE" ${ARGN})
  dravik_folder_sources(sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# dravik_desktop_library: as dravik_library, with Qt's generated code, and with the folder's icons and style
# sheets built in as ":/icons/<name>.svg" and ":/<name>.qss".
function(dravik_desktop_library name)
  dravik_library(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
  file(GLOB resources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} icons/*.svg *.qss)
  if(resources)
    qt_add_resources(${name} ${name}_resources PREFIX / FILES ${resources})
  endif()
endfunction()

# dravik_program(<name> <entry point> <libraries>...): a program that we ship.
function(dravik_program name main)
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${ARGN})
  install(TARGETS ${name})
endfunction()

# dravik_test(<name> LINK <libraries> [NEEDS <targets>] [PROPERTIES <of each test>]): the current folder as one
# GoogleTest program. NEEDS names what the tests start or load. Each test runs in a process of its own.
function(dravik_test name)
  cmake_parse_arguments(arg "" "" "LINK;NEEDS;PROPERTIES" ${ARGN})
  dravik_folder_sources(sources)
  add_executable(${name} ${sources})
  # Optimising test bodies only costs build time.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${arg_LINK} test_support GTest::gmock_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 180 LABELS ${name} ${arg_PROPERTIES})
endfunction()

# dravik_benchmark(<name> LINK <libraries> [NEEDS <targets>]): the current folder as one program of "./dev bench".
function(dravik_benchmark name)
  cmake_parse_arguments(arg "" "" "LINK;NEEDS" ${ARGN})
  dravik_folder_sources(sources)
  add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LINK} bench_report test_support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench-bin)
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
  add_dependencies(benchmarks ${name})
endfunction()

# dravik_fuzzer(<name> <libraries>...): <name>.cpp as one program of "./dev fuzz", seeded from seeds/<name>/.
function(dravik_fuzzer name)
  add_executable(${name} EXCLUDE_FROM_ALL ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz-bin)
  add_dependencies(fuzzers ${name})
endfunction()
