# Settings every target of the project shares.
add_library(trovegleaner_common_config INTERFACE)
target_compile_features(trovegleaner_common_config INTERFACE cxx_std_20)
target_compile_options(trovegleaner_common_config INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(trovegleaner_common_config INTERFACE
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_FOREACH)

# Linking some forty programs against the same static libraries is much of a build: a faster linker where
# there is one.
include(CheckLinkerFlag)
foreach(linker lld gold)
    check_linker_flag(CXX "-fuse-ld=${linker}" TROVEGLEANER_HAS_${linker})
    if(TROVEGLEANER_HAS_${linker})
        target_link_options(trovegleaner_common_config INTERFACE "-fuse-ld=${linker}")
        break()
    endif()
endforeach()

# Debug information is half of the compile time; a build made only to run the tests needs none (a failing
# test names its line, and the sanitized build keeps it for its reports).
option(TROVEGLEANER_DEBUG_INFO "Compile with debug information" ON)
if(NOT TROVEGLEANER_DEBUG_INFO)
    target_compile_options(trovegleaner_common_config INTERFACE -g0)
endif()

# Adds a Qt Test executable, registered with CTest and run without a display.
function(trovegleaner_add_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE trovegleaner_core trovegleaner_test_support Qt6::Test)
    # A test's own code drives the program's code and needs no optimising: it compiles in a fraction of the
    # time (the code under test keeps the build's optimisation).
    target_compile_options(${name} PRIVATE -O0)
    # Qt's headers are most of a test's compile time: every test takes them from one precompiled header
    # (tests/CMakeLists.txt), built with the same options.
    if(TARGET trovegleaner_test_pch)
        target_precompile_headers(${name} REUSE_FROM trovegleaner_test_pch)
        # The moc output of a test is in its own source; loading the headers for the nearly empty rest
        # would cost more than it compiles.
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANGUAGE=;TZ=Europe/Moscow"
        TIMEOUT 300)
endfunction()

# AddressSanitizer and UndefinedBehaviorSanitizer for every target: any report ends the process with an error.
option(TROVEGLEANER_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TROVEGLEANER_SANITIZE)
    set(trovegleaner_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(trovegleaner_common_config INTERFACE ${trovegleaner_sanitize_flags})
    target_link_options(trovegleaner_common_config INTERFACE ${trovegleaner_sanitize_flags})
endif()
