# Error handling of the wqcsc tool. Included by tests/CMakeLists.txt, this
# file registers one ctest test per case; each test runs this same file as a
# script (cmake -P) that prepares small input files, runs the tool and checks
# its exit status, that stderr has exactly one line matching the expected
# text, and what is left under the output name.
#
# Script-mode variables: TOOL, WORK (scratch directory), ARGS (|-separated
# tool arguments), EXPECT (ok or error), ERR (regex for stderr, errors only),
# OUT (output name relative to WORK), LEFT (absent, old, or the byte count the
# output must have), PHOTO (a PNG copied into WORK), EMULATOR (|-separated,
# for cross builds).

if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/outdir")
  file(WRITE "${WORK}/in.nv12" "abcdefghijkl")                      # 4x2 NV12: 8 + 4 bytes
  file(WRITE "${WORK}/odd.nv12" "abcdefghijklmnopq")                # 3x3 NV12: 9 + 2*2*2 bytes
  file(WRITE "${WORK}/in.rgba" "0123456789abcdef0123456789abcdef")  # 4x2 RGBA
  file(WRITE "${WORK}/old.rgba" "old")
  file(WRITE "${WORK}/bad.png" "this is not a PNG file")
  if(PHOTO)
    file(COPY "${PHOTO}" DESTINATION "${WORK}")
  endif()
  string(REPLACE "|" ";" args "${ARGS}")
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  execute_process(COMMAND ${emulator} "${TOOL}" ${args} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(EXPECT STREQUAL "ok")
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
      message(FATAL_ERROR "expected success, got status ${rc} and stderr:\n${err}")
    endif()
  else()
    if(rc EQUAL 0)
      message(FATAL_ERROR "expected a failure, got status 0")
    endif()
    string(REGEX MATCHALL "\n" newlines "${err}")
    list(LENGTH newlines lines)
    if(NOT lines EQUAL 1 OR NOT err MATCHES "\n$")
      message(FATAL_ERROR "expected one line on stderr, got ${lines}:\n${err}")
    endif()
    if(NOT err MATCHES "^wqcsc: ${ERR}")
      message(FATAL_ERROR "stderr does not match 'wqcsc: ${ERR}':\n${err}")
    endif()
  endif()
  set(out_path "${WORK}/${OUT}")
  if(LEFT STREQUAL "absent")
    if(EXISTS "${out_path}")
      message(FATAL_ERROR "${OUT} was written")
    endif()
  elseif(LEFT STREQUAL "old")
    file(READ "${out_path}" kept)
    if(NOT kept STREQUAL "old")
      message(FATAL_ERROR "${OUT} was changed")
    endif()
  else()
    if(NOT EXISTS "${out_path}")
      message(FATAL_ERROR "${OUT} is missing")
    endif()
    file(SIZE "${out_path}" bytes)
    if(NOT bytes EQUAL LEFT)
      message(FATAL_ERROR "${OUT} is ${bytes} bytes, expected ${LEFT}")
    endif()
  endif()
  file(GLOB_RECURSE temps "${WORK}/.*.wqcsc-*")
  if(temps)
    message(FATAL_ERROR "temporary files left behind: ${temps}")
  endif()
  return()
endif()

if(NOT TARGET wqcsc OR (CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR))
  return()
endif()

string(REPLACE ";" "|" wqcsc_tool_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")

# wqcsc_tool_case(<name> <ok|error> <args> <stderr regex> <output> <absent|old|bytes>)
function(wqcsc_tool_case name expect args err out left)
  add_test(NAME wqcsc_tool.${name}
    COMMAND ${CMAKE_COMMAND} "-DTOOL=$<TARGET_FILE:wqcsc>" "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/wqcsc_tool/${name}"
            "-DARGS=${args}" "-DEXPECT=${expect}" "-DERR=${err}" "-DOUT=${out}" "-DLEFT=${left}"
            "-DPHOTO=${PROJECT_SOURCE_DIR}/tests/data/photo.png" "-DEMULATOR=${wqcsc_tool_emulator}"
            -P ${CMAKE_CURRENT_LIST_FILE})
endfunction()

wqcsc_tool_case(missing_input      error "-s|4x2|missing.nv12|out.rgba" "cannot read missing.nv12: No such file" out.rgba absent)
wqcsc_tool_case(input_is_directory error "-f|nv12|-s|4x2|outdir|out.rgba" "cannot read outdir: not a regular file" out.rgba absent)
wqcsc_tool_case(size_mismatch      error "-s|4x4|in.nv12|out.rgba" "in.nv12 is 12 bytes, but a 4x4 nv12 image is 24 bytes" out.rgba absent)
wqcsc_tool_case(raw_without_size   error "in.nv12|out.rgba" "in.nv12 is a raw nv12 file: give its size with -s" out.rgba absent)
wqcsc_tool_case(unknown_format     error "-f|yuv422|-s|4x2|in.nv12|out.rgba" "unknown format 'yuv422'" out.rgba absent)
wqcsc_tool_case(unknown_extension  error "-s|4x2|in.nv12|out.bin" "unknown format '.bin'" out.bin absent)
wqcsc_tool_case(zero_size          error "-s|0x2|in.nv12|out.rgba" "bad size '0x2': width and height must be 1 or more" out.rgba absent)
wqcsc_tool_case(negative_size      error "-s|4x-2|in.nv12|out.rgba" "bad size '4x-2': width and height must be 1 or more" out.rgba absent)
wqcsc_tool_case(overflowing_side   error "-s|4x4294967298|in.nv12|out.rgba" "bad size '4x4294967298': width and height must be at most 2147483647" out.rgba absent)
wqcsc_tool_case(overflowing_bytes  error "-s|2147483647x2147483647|in.rgba|out.nv12" "bad size .*does not fit in memory" out.nv12 absent)
wqcsc_tool_case(malformed_size     error "-s|1920|in.nv12|out.rgba" "bad size '1920': expected WIDTHxHEIGHT" out.rgba absent)
wqcsc_tool_case(existing_output    error "-s|4x4|in.nv12|old.rgba" "in.nv12 is 12 bytes" old.rgba old)
wqcsc_tool_case(missing_directory  error "-s|4x2|in.nv12|nodir/out.rgba" "cannot write nodir/out.rgba: No such file" nodir/out.rgba absent)
# Conversions that succeed, for contrast: the sizes of the raw layouts.
wqcsc_tool_case(nv12_to_rgba       ok "-s|4x2|in.nv12|out.rgba" "" out.rgba 32)
wqcsc_tool_case(odd_nv12_to_rgba   ok "-s|3x3|odd.nv12|out.rgba" "" out.rgba 36)
wqcsc_tool_case(rgba_to_i420       ok "-q|-s|4x2|in.rgba|out.yuv" "" out.yuv 12)
wqcsc_tool_case(rgba_over_existing ok "-q|-s|4x2|-f|nv12|in.nv12|old.rgba" "" old.rgba 32)
# Several inputs: a failing one is reported and the others are converted.
wqcsc_tool_case(batch_with_missing error "-q|-s|4x2|-t|rgba|-d|outdir|in.nv12|missing.nv12" "cannot read missing.nv12" outdir/in.rgba 32)

find_package(PNG QUIET)
if(PNG_FOUND)
  wqcsc_tool_case(png_to_nv12      ok "photo.png|out.nv12" "" out.nv12 73728)
  wqcsc_tool_case(not_a_png        error "bad.png|out.nv12" "cannot read bad.png as PNG" out.nv12 absent)
else()
  wqcsc_tool_case(png_unsupported  error "bad.png|out.nv12" "cannot handle bad.png: this wqcsc was built without PNG support" out.nv12 absent)
endif()
