# chmlib, which reads the CHM container of help documents. Every build links
# the system's (Debian ships no pkg-config file for it), except the fuzz
# build: it compiles Debian's source of the same version with the fuzz flags
# (sanitizers and coverage), so the fuzzer sees into the container parser and
# the LZX decompressor. scripts/fuzz.sh fetches that source with
# scripts/chmlib-source.sh and passes its path in OVLANTA_CHMLIB_SOURCE.
add_library(ovlanta_chmlib INTERFACE)
if(OVLANTA_FUZZ)
  set(OVLANTA_CHMLIB_SOURCE "" CACHE PATH "chmlib's unpacked Debian source (scripts/chmlib-source.sh)")
  if(NOT EXISTS "${OVLANTA_CHMLIB_SOURCE}/src/chm_lib.c")
    message(FATAL_ERROR "The fuzz build compiles chmlib from its Debian source and found none at "
      "OVLANTA_CHMLIB_SOURCE='${OVLANTA_CHMLIB_SOURCE}'. Fetch it with "
      "scripts/chmlib-source.sh <dir> (scripts/fuzz.sh does); the system's library is not used here.")
  endif()
  set(src "${OVLANTA_CHMLIB_SOURCE}/src")
  find_package(Threads REQUIRED)
  add_library(ovlanta_chmlib_fuzz STATIC "${src}/chm_lib.c" "${src}/lzx.c")
  # What Debian's configure picks on Linux: locking, pread, 64-bit offsets.
  target_compile_definitions(ovlanta_chmlib_fuzz PRIVATE CHM_MT CHM_USE_PREAD CHM_USE_IO64)
  # Not our code: its warnings are Debian's to fix, not a reason to stop.
  # It assembles every 32-bit field with a shift into the sign bit, which
  # GCC and clang define; UBSan would stop at the first header of any file.
  target_compile_options(ovlanta_chmlib_fuzz PRIVATE -w -fno-sanitize=shift-base)
  set_target_properties(ovlanta_chmlib_fuzz PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  target_include_directories(ovlanta_chmlib_fuzz SYSTEM PUBLIC "${src}")
  target_link_libraries(ovlanta_chmlib_fuzz PRIVATE Threads::Threads)
  target_link_libraries(ovlanta_chmlib INTERFACE ovlanta_chmlib_fuzz)
else()
  find_path(CHM_INCLUDE_DIR chm_lib.h REQUIRED)
  find_library(CHM_LIBRARY chm REQUIRED)
  target_include_directories(ovlanta_chmlib SYSTEM INTERFACE "${CHM_INCLUDE_DIR}")
  target_link_libraries(ovlanta_chmlib INTERFACE "${CHM_LIBRARY}")
endif()
