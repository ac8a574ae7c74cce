set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)  # the driver library builds the lower layers in
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# -Wrestrict: g++ 12 reports overlaps that do not exist in std::string's own concatenation.
add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wnon-virtual-dtor -Wno-missing-field-initializers
                    -fno-semantic-interposition $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
add_compile_definitions(_FILE_OFFSET_BITS=64)
add_link_options(-Wl,--as-needed)

if(DRAVIK_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1")
  # Instrumented code makes g++ suspect the standard library of reading uninitialised values.
  add_compile_options(-fsanitize=${DRAVIK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer
                      -D_GLIBCXX_ASSERTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=${DRAVIK_SANITIZE})
else()
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
endif()
if(DRAVIK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(DRAVIK_CCACHE ccache)
if(DRAVIK_CCACHE)
  # With relative paths, every checkout on a machine shares the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${DRAVIK_CCACHE})
endif()
