# Win32-layer and end-to-end tests run under Wine in a prefix that belongs to
# this build folder; the fixtures create it once and stop its wineserver after.
set(USTAWNIK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(USTAWNIK_WINE_ENV
    WINEPREFIX=${USTAWNIK_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LANG=C.UTF-8)

# GoogleTest for Windows, from the source Debian's googletest package ships.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_test(NAME wine_prefix_setup
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh start $<TARGET_FILE:keepwarm>)
set_tests_properties(wine_prefix_setup PROPERTIES
    FIXTURES_SETUP wine_prefix ENVIRONMENT "${USTAWNIK_WINE_ENV}" TIMEOUT 180)
add_test(NAME wine_prefix_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh stop)
set_tests_properties(wine_prefix_stop PROPERTIES
    FIXTURES_CLEANUP wine_prefix ENVIRONMENT "${USTAWNIK_WINE_ENV}" TIMEOUT 60)

# A test program (a target) run under Wine; extra arguments go to the program.
function(ustawnik_add_wine_test name target)
    cmake_parse_arguments(W "" "TIMEOUT;LABEL" "ARGS" ${ARGN})
    if(NOT W_TIMEOUT)
        set(W_TIMEOUT 120)
    endif()
    if(NOT W_LABEL)
        set(W_LABEL win32)
    endif()
    add_test(NAME ${name} COMMAND ${target} ${W_ARGS})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED "wine_prefix;wine_desktop"
        ENVIRONMENT "${USTAWNIK_WINE_ENV}"
        TIMEOUT ${W_TIMEOUT}
        LABELS ${W_LABEL}
        RESOURCE_LOCK wine_prefix_state)
endfunction()

# A test script run on Linux against the Windows programs of this build.
function(ustawnik_add_wine_script_test name)
    cmake_parse_arguments(W "" "TIMEOUT;LABEL" "COMMAND" ${ARGN})
    if(NOT W_TIMEOUT)
        set(W_TIMEOUT 180)
    endif()
    if(NOT W_LABEL)
        set(W_LABEL e2e)
    endif()
    add_test(NAME ${name} COMMAND ${W_COMMAND})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED "wine_prefix;wine_desktop"
        ENVIRONMENT "${USTAWNIK_WINE_ENV};USTAWNIK_SOURCE_DIR=${CMAKE_SOURCE_DIR};USTAWNIK_BINARY_DIR=${CMAKE_BINARY_DIR}"
        TIMEOUT ${W_TIMEOUT}
        LABELS ${W_LABEL}
        RESOURCE_LOCK wine_prefix_state)
endfunction()
