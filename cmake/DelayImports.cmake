# Delay-import libraries for the system libraries that are not "known DLLs":
# the loader would look for them beside the program first (a Downloads folder
# can hold anything), so the program imports them only once its start has
# restricted the library search to the system folder. Made at configure time
# from the toolchain's own import libraries, which do not change.
function(ustawnik_delay_import_libraries out_var)
    get_filename_component(compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
    string(REGEX REPLACE "-g\\+\\+(-posix)?$" "" triple "${CMAKE_CXX_COMPILER}")
    get_filename_component(triple "${triple}" NAME)
    find_program(USTAWNIK_DLLTOOL NAMES ${triple}-dlltool HINTS "${compiler_dir}" REQUIRED)
    find_program(USTAWNIK_NM NAMES ${triple}-nm HINTS "${compiler_dir}" REQUIRED)
    set(folder "${CMAKE_BINARY_DIR}/delay_imports")
    file(MAKE_DIRECTORY "${folder}")
    set(made)
    foreach(name IN LISTS ARGN)
        find_library(import_library_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
        execute_process(COMMAND "${USTAWNIK_NM}" -g "${import_library_${name}}"
                        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
        # "__imp_Name" (x86_64) or "__imp__Name@16" (i686) for every function.
        string(REGEX MATCHALL " I __imp__?[A-Za-z0-9_@]+" imports "${symbols}")
        set(def "LIBRARY ${name}.dll\nEXPORTS\n")
        foreach(import IN LISTS imports)
            string(REGEX REPLACE "^ I __imp_" "" function "${import}")
            if(CMAKE_SIZEOF_VOID_P EQUAL 4)
                string(REGEX REPLACE "^_" "" function "${function}")
            endif()
            string(APPEND def "${function}\n")
        endforeach()
        file(WRITE "${folder}/${name}.def" "${def}")
        set(output "${folder}/lib${name}_delay.a")
        execute_process(COMMAND "${USTAWNIK_DLLTOOL}" -k -d "${folder}/${name}.def" -y "${output}"
                        WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND made "${output}")
    endforeach()
    set(${out_var} "${made}" PARENT_SCOPE)
endfunction()
