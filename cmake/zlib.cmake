# The Windows programs' zlib, built from Debian's zlib sources (scripts/setup.sh puts them in
# /usr/local/src/zlib) with function sections and link-time optimisation: the stub then keeps only
# the inflate code it calls. Stands in for find_package(ZLIB) as ZLIB::ZLIB.
set(CW_ZLIB_SOURCE_DIR /usr/local/src/zlib CACHE PATH "zlib's sources for the Windows programs")
if(NOT EXISTS "${CW_ZLIB_SOURCE_DIR}/inflate.c")
  message(FATAL_ERROR "zlib's sources are not in ${CW_ZLIB_SOURCE_DIR}: run scripts/setup.sh as root")
endif()

# Adds a static library `name` of zlib's `sources` (file names in its source folder).
function(cw_zlib_library name)
  add_library(${name} STATIC)
  list(TRANSFORM ARGN PREPEND "${CW_ZLIB_SOURCE_DIR}/")
  target_sources(${name} PRIVATE ${ARGN})
  target_include_directories(${name} SYSTEM PUBLIC "${CW_ZLIB_SOURCE_DIR}")
  # Installers carry zlib streams only, never gzip ones: without gzip support inflate needs no
  # CRC-32 tables of zlib's (the payload's CRC-32 is our own).
  target_compile_definitions(${name} PUBLIC NO_GZIP)
  # As Debian builds zlib for x86 (its rules: UNALIGNED_ARCHS), so that deflate gives the Linux
  # packer's bytes.
  target_compile_definitions(${name} PRIVATE UNALIGNED_OK)
endfunction()

cw_zlib_library(cw_zlib adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c
  inftrees.c trees.c uncompr.c zutil.c)
target_compile_options(cw_zlib PRIVATE -Os -ffunction-sections -fdata-sections ${CW_WIN32_LTO} -w)
# Inflation's hot loop and Adler-32 built for speed, the rest of zlib (and of the stub) for size:
# under Wine they inflated 9 to 10% faster for 1 KB more; inflate.c at -O2 as well gained nothing
# more for another 3 KB. Link-time optimisation keeps each function's own level (the same speed
# as those two files linked as plain machine code).
set_source_files_properties(
  "${CW_ZLIB_SOURCE_DIR}/adler32.c" "${CW_ZLIB_SOURCE_DIR}/inffast.c"
  TARGET_DIRECTORY cw_zlib PROPERTIES COMPILE_OPTIONS "-O2")
add_library(ZLIB::ZLIB ALIAS cw_zlib)

# The inflating half of zlib built for speed, whole, for the installation benchmark's
# single-threaded reference inflater. A program links it before ZLIB::ZLIB, so that the first
# definitions the linker finds, these, are the ones it takes.
cw_zlib_library(cw_zlib_reference adler32.c crc32.c inffast.c inflate.c inftrees.c zutil.c)
target_compile_options(cw_zlib_reference PRIVATE -O2 -fno-lto -w)
