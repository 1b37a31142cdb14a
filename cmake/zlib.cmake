# The Windows programs' zlib, built from Debian's zlib sources (scripts/setup.sh puts them in
# /usr/local/src/zlib) with function sections and link-time optimisation: the stub then keeps only
# the inflate code it calls. Stands in for find_package(ZLIB) as ZLIB::ZLIB.
set(CW_ZLIB_SOURCE_DIR /usr/local/src/zlib CACHE PATH "zlib's sources for the Windows programs")
if(NOT EXISTS "${CW_ZLIB_SOURCE_DIR}/inflate.c")
  message(FATAL_ERROR "zlib's sources are not in ${CW_ZLIB_SOURCE_DIR}: run scripts/setup.sh as root")
endif()
add_library(cw_zlib STATIC)
target_sources(cw_zlib PRIVATE
  adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c
  zutil.c)
get_target_property(cw_zlib_sources cw_zlib SOURCES)
list(TRANSFORM cw_zlib_sources PREPEND "${CW_ZLIB_SOURCE_DIR}/")
set_target_properties(cw_zlib PROPERTIES SOURCES "${cw_zlib_sources}")
target_include_directories(cw_zlib SYSTEM PUBLIC "${CW_ZLIB_SOURCE_DIR}")
target_compile_options(cw_zlib PRIVATE -Os -ffunction-sections -fdata-sections ${CW_WIN32_LTO} -w)
# Installers carry zlib streams only, never gzip ones: without gzip support inflate needs no
# CRC-32 tables of zlib's (the payload's CRC-32 is our own).
target_compile_definitions(cw_zlib PUBLIC NO_GZIP)
# As Debian builds zlib for x86 (its rules: UNALIGNED_ARCHS), so that deflate gives the Linux
# packer's bytes.
target_compile_definitions(cw_zlib PRIVATE UNALIGNED_OK)
add_library(ZLIB::ZLIB ALIAS cw_zlib)
