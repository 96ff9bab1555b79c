# A test build of the Windows program checks its download against the
# installer stand-in that the test proxy serves: the stand-in is compiled here,
# at configure time, so that its digest can be built into the program. A
# digest given with USTAWNIK_INSTALLER_SHA256 always wins; release builds,
# which have no tests, never get this one.
set(USTAWNIK_DOWNLOAD_STANDIN ${CMAKE_BINARY_DIR}/installer_download/firebird-2.5.1.exe)
set(standin_source ${CMAKE_SOURCE_DIR}/tests/fixtures/installer_standin.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${standin_source})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/installer_download)
if(NOT EXISTS ${USTAWNIK_DOWNLOAD_STANDIN} OR ${standin_source} IS_NEWER_THAN ${USTAWNIK_DOWNLOAD_STANDIN})
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O2 -DUNICODE -D_UNICODE -municode -mwindows -static -s
            -Wl,--no-insert-timestamp ${standin_source} -o ${USTAWNIK_DOWNLOAD_STANDIN}
        RESULT_VARIABLE standin_result)
    if(NOT standin_result EQUAL 0)
        message(FATAL_ERROR "could not build the installer stand-in for the download tests")
    endif()
endif()
file(SHA256 ${USTAWNIK_DOWNLOAD_STANDIN} USTAWNIK_DOWNLOAD_STANDIN_SHA256)
if(USTAWNIK_INSTALLER_SHA256 STREQUAL "")
    set(USTAWNIK_EFFECTIVE_INSTALLER_SHA256 ${USTAWNIK_DOWNLOAD_STANDIN_SHA256})
    message(STATUS "Test build: the program trusts the installer stand-in ${USTAWNIK_DOWNLOAD_STANDIN_SHA256}")
endif()
