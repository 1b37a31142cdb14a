# Flags every target of ours takes: sources are UTF-8, interface texts are Windows-1252 bytes.
add_library(cw_flags INTERFACE)
target_compile_options(cw_flags INTERFACE
  -finput-charset=UTF-8 -fexec-charset=CP1252
  -Wall -Wextra -Wno-unused-parameter
  # GCC 12 in C++20 mode warns of overlapping copies inside std::string that cannot happen
  # (its bug 105651, mended in 13).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
target_include_directories(cw_flags INTERFACE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}"
  "${CW_IDENTITY_DIR}")
if(CW_WIN32)
  # Objects carry both machine code and link-time-optimisation code: the stub links with
  # link-time optimisation (cw_link_optimised), every other Windows program from the machine
  # code (-fno-lto), so the tests link quickly. GCC 12's
  # mingw needs one partition and no identical-code folding, or it stops with an internal error.
  set(CW_WIN32_LTO -flto -ffat-lto-objects -flto-partition=one -fno-ipa-icf)
  target_compile_definitions(cw_flags INTERFACE
    WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601 STRICT)
  target_compile_options(cw_flags INTERFACE -ffunction-sections -fdata-sections ${CW_WIN32_LTO})
  target_link_options(cw_flags INTERFACE -Wl,--gc-sections
    "$<IF:$<BOOL:$<TARGET_PROPERTY:CW_LINK_OPTIMISED>>,${CW_WIN32_LTO},-fno-lto>")
endif()
if(CW_NATIVE AND CW_SANITIZE)
  target_compile_options(cw_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(cw_flags INTERFACE -fsanitize=address,undefined)
endif()

# Copies a finished program into build/bin after each build.
function(cw_publish target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CW_BIN_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>" "${CW_BIN_DIR}/"
    VERBATIM)
endfunction()

# GoogleTest from Debian's sources, for both trees.
macro(cw_use_gtest)
  if(NOT TARGET gtest)
    set(gtest_disable_pthreads ${CW_WIN32} CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    if(CW_WIN32)
      # mingw-w64's win32 thread model has no std::mutex: a port header stands in for it.
      foreach(t gtest gtest_main gmock gmock_main)
        target_include_directories(${t} BEFORE PUBLIC "${CMAKE_SOURCE_DIR}/cmake/gtest_port")
        target_compile_definitions(${t} PUBLIC GTEST_HAS_PTHREAD=0)
      endforeach()
    endif()
  endif()
endmacro()

# Links a Windows program with link-time optimisation (its libraries are compiled for it).
function(cw_link_optimised target)
  set_target_properties(${target} PROPERTIES CW_LINK_OPTIMISED ON)
endfunction()
