# Helpers every folder uses. A folder's library is named after its path with "/" as
# "_" (kit/os -> kit_os, kit/gfx -> kit_gfx); its test executable is
# test_<library>. Sources are the .cpp files of the folder and its detail/ folder.

function(vostek_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VOSTEK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The fuzz tree instruments every library for libFuzzer; only the fuzz targets link
# its main (tests/fuzz).
if(VOSTEK_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VOSTEK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
    add_compile_definitions(VOSTEK_SANITIZED=1)
endif()

function(vostek_name_of_folder out)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^tests/" "" rel "${rel}")
    string(REPLACE "/" "_" name "${rel}")
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# vostek_library(PUBLIC libs... PRIVATE libs...)
function(vostek_library)
    cmake_parse_arguments(A "" "" "PUBLIC;PRIVATE" ${ARGN})
    vostek_name_of_folder(name)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
    vostek_flags(${name})
endfunction()

# vostek_module(<target> NAME <file name> LOADER <target> DEFINE <macro> SOURCES srcs...
#               [LINK libs...] [RUN_FOLDER]): a module that <LOADER> loads at run time
# (kit::os::Module). It is built before the loader, which knows where the build put it
# through the compile definition <DEFINE>; RUN_FOLDER puts it in the run folder beside the
# game.
function(vostek_module target)
    cmake_parse_arguments(A "RUN_FOLDER" "NAME;LOADER;DEFINE" "SOURCES;LINK" ${ARGN})
    add_library(${target} MODULE ${A_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${A_LINK})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${A_NAME})
    if(A_RUN_FOLDER)
        set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VOSTEK_RUN_DIR})
    endif()
    vostek_flags(${target})
    add_dependencies(${A_LOADER} ${target})
    target_compile_definitions(${A_LOADER} PRIVATE ${A_DEFINE}="$<TARGET_FILE:${target}>")
endfunction()

# vostek_test([RETRY] LIBS libs...): one test executable for the folder tests/<folder>,
# linked with the shared test main of tests/support. RETRY labels its tests "retry": the
# ones that draw with GL, whose leak check's tracer now and then dies at exit, and which
# `make test` runs a second time when they fail (tests/support/run-ctest).
function(vostek_test)
    cmake_parse_arguments(A "RETRY" "" "LIBS" ${ARGN})
    set(label once)
    if(A_RETRY)
        set(label retry)
    endif()
    vostek_name_of_folder(name)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE ${A_LIBS} test_support GTest::gmock)
    vostek_flags(test_${name})
    gtest_discover_tests(test_${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        # One variable per property: gtest_discover_tests splits a list value into
        # separate properties, which would drop the second variable.
        PROPERTIES ENVIRONMENT "VOSTEK_RUN_DIR=${VOSTEK_RUN_DIR}"
                   ENVIRONMENT_MODIFICATION "VOSTEK_FIXTURES=set:${PROJECT_SOURCE_DIR}/tests/fixtures"
                   LABELS ${label})
endfunction()

# vostek_archive(TARGET name FOLDER dir PREFIX in-game-prefix OUTPUT archive [STORE])
# Packs every file under FOLDER into OUTPUT at build time with the archive packer
# (tools/packer); the archive is rebuilt when a file of the folder changes.
function(vostek_archive)
    cmake_parse_arguments(A "STORE" "TARGET;FOLDER;PREFIX;OUTPUT" "" ${ARGN})
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${A_FOLDER}/*)
    set(store)
    if(A_STORE)
        set(store --store)
    endif()
    get_filename_component(out_dir ${A_OUTPUT} DIRECTORY)
    add_custom_command(OUTPUT ${A_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND vostek-pack ${store} ${A_FOLDER} ${A_PREFIX} ${A_OUTPUT}
        DEPENDS vostek-pack ${inputs}
        COMMENT "Packing ${A_OUTPUT}" VERBATIM)
    add_custom_target(${A_TARGET} ALL DEPENDS ${A_OUTPUT})
endfunction()
