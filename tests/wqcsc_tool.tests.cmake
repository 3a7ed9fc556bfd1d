# SPDX-License-Identifier: BSD-3-Clause
# Error handling of the wqcsc tool. Included by tests/CMakeLists.txt, this
# file registers one ctest test per case; each test runs this same file as a
# script (cmake -P) that prepares small input files, runs the tool and checks
# its exit status, that stderr has exactly one line matching the expected
# text, and what is left under the output name.
#
# Script-mode variables: TOOL, WORK (scratch directory), ARGS (|-separated
# tool arguments), EXPECT (ok or error), ERR (regex for stderr, errors only),
# OUT (output name relative to WORK), LEFT (absent, old, present, or the byte
# count the output must have; "stdout:N" for N bytes on standard output),
# PIPE (a file of WORK fed to the tool's standard input through a pipe),
# PHOTO (a PNG copied into WORK), EMULATOR (|-separated, for cross builds).

if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/outdir")
  file(WRITE "${WORK}/in.nv12" "abcdefghijkl")                      # 4x2 NV12: 8 + 4 bytes
  file(WRITE "${WORK}/odd.nv12" "abcdefghijklmnopq")                # 3x3 NV12: 9 + 2*2*2 bytes
  file(WRITE "${WORK}/in.rgba" "0123456789abcdef0123456789abcdef")  # 4x2 RGBA
  file(WRITE "${WORK}/old.rgba" "old")
  file(WRITE "${WORK}/bad.png" "this is not a PNG file")
  file(WRITE "${WORK}/in3.nv12" "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ")  # three 4x2 NV12 frames
  file(WRITE "${WORK}/in29.nv12" "abcdefghijklmnopqrstuvwxABCDE")        # two frames and 5 bytes
  file(WRITE "${WORK}/in.rgb24" "abcdefghijklmnopqrstuvwx")             # 4x2 RGB24
  file(WRITE "${WORK}/in.bgra" "0123456789abcdef0123456789abcdef")      # 4x2 BGRA
  file(WRITE "${WORK}/in3.bgr24" "abcdefghijklmnopqrstuvwxABCDEFGHIJKLMNOPQRSTUVWXabcdefghijklmnopqrstuvwx")  # three 4x2 BGR24 frames
  file(WRITE "${WORK}/in53.rgb24" "abcdefghijklmnopqrstuvwxABCDEFGHIJKLMNOPQRSTUVWXabcde")  # two frames and 5 bytes
  set(frame "FRAME\nabcdefghijkl")
  file(WRITE "${WORK}/full.y4m" "YUV4MPEG2 W4 H2 F25:1 Ip XCOLORRANGE=FULL\n${frame}FRAME Ixyz\nabcdefghijkl")
  file(WRITE "${WORK}/limited.y4m" "YUV4MPEG2 W4 H2 F25:1 Ip XCOLORRANGE=LIMITED\n${frame}")
  file(WRITE "${WORK}/c444.y4m" "YUV4MPEG2 W4 H2 C444 XCOLORRANGE=FULL\n${frame}")
  file(WRITE "${WORK}/c411.y4m" "YUV4MPEG2 W4 H2 C411\n${frame}")
  file(WRITE "${WORK}/w0.y4m" "YUV4MPEG2 W0 H2 XCOLORRANGE=FULL\n${frame}")
  file(WRITE "${WORK}/garbage.y4m" "YUV4MPEG2 W4 H2\n${frame}GARBAGE\nabcdefghijkl")
  file(WRITE "${WORK}/cut.y4m" "YUV4MPEG2 W4 H2\n${frame}FRAME\nabc")
  if(PHOTO)
    file(COPY "${PHOTO}" DESTINATION "${WORK}")
  endif()
  string(REPLACE "|" ";" args "${ARGS}")
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  if(PIPE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${WORK}/${PIPE}" COMMAND ${emulator} "${TOOL}" ${args}
                    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND ${emulator} "${TOOL}" ${args} WORKING_DIRECTORY "${WORK}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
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
  if(LEFT MATCHES "^stdout:([0-9]+)$")
    string(LENGTH "${out}" bytes)
    if(NOT bytes EQUAL CMAKE_MATCH_1)
      message(FATAL_ERROR "${bytes} bytes on standard output, expected ${CMAKE_MATCH_1}")
    endif()
  elseif(LEFT STREQUAL "present")
    if(NOT EXISTS "${out_path}")
      message(FATAL_ERROR "${OUT} is missing")
    endif()
  elseif(LEFT STREQUAL "absent")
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

# wqcsc_tool_case(<name> <ok|error> <args> <stderr regex> <output> <absent|old|present|bytes|stdout:N> [pipe input])
function(wqcsc_tool_case name expect args err out left)
  add_test(NAME wqcsc_tool.${name}
    COMMAND ${CMAKE_COMMAND} "-DTOOL=$<TARGET_FILE:wqcsc>" "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/wqcsc_tool/${name}"
            "-DARGS=${args}" "-DEXPECT=${expect}" "-DERR=${err}" "-DOUT=${out}" "-DLEFT=${left}" "-DPIPE=${ARGN}"
            "-DPHOTO=${PROJECT_SOURCE_DIR}/tests/data/photo.png" "-DEMULATOR=${wqcsc_tool_emulator}"
            -P ${CMAKE_CURRENT_LIST_FILE})
endfunction()

wqcsc_tool_case(missing_input      error "-s|4x2|missing.nv12|out.rgba" "cannot read missing.nv12: No such file" out.rgba absent)
wqcsc_tool_case(input_is_directory error "-f|nv12|-s|4x2|outdir|out.rgba" "cannot read outdir: not a regular file" out.rgba absent)
wqcsc_tool_case(size_mismatch      error "-s|4x4|in.nv12|out.rgba" "in.nv12 is 12 bytes, not a whole number of 4x4 nv12 frames of 24 bytes" out.rgba absent)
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
# Frame sequences: files, ranges, pipes (a short last frame on a pipe keeps
# the frames already sent to standard output), Y4M in and out.
wqcsc_tool_case(seq_to_y4m         ok "-q|-s|4x2|in3.nv12|out.y4m" "" out.y4m 127)
wqcsc_tool_case(seq_range          ok "-q|-s|4x2|--frames|1:3|in3.nv12|out.nv12" "" out.nv12 24)
wqcsc_tool_case(seq_short_file     error "-s|4x2|in29.nv12|out.nv12" "in29.nv12 is 29 bytes, not a whole number of 4x2 nv12 frames of 12 bytes \\(2 frames and 5 bytes\\)" out.nv12 absent)
wqcsc_tool_case(seq_none_selected  error "-s|4x2|--frames|5:|in3.nv12|out.nv12" "in3.nv12 has 3 frames, none of them selected" out.nv12 absent)
wqcsc_tool_case(seq_bad_range      error "-s|4x2|--frames|3:1|in3.nv12|out.nv12" "bad frame range '3:1': selects no frame" out.nv12 absent)
wqcsc_tool_case(pipe_to_y4m        ok "-q|-s|4x2|-f|nv12|-t|y4m|-|out.y4m" "" out.y4m 127 in3.nv12)
wqcsc_tool_case(pipe_short_file    error "-q|-s|4x2|-f|nv12|-|out.nv12" "standard input: frame 2 is short: 5 of 12 bytes" out.nv12 absent in29.nv12)
wqcsc_tool_case(pipe_short_stdout  error "-q|-s|4x2|-f|nv12|-t|i420|-|-" "standard input: frame 2 is short: 5 of 12 bytes" - stdout:24 in29.nv12)
wqcsc_tool_case(stdout_no_format   error "-s|4x2|in.nv12|-" "standard output has no extension: name its format with -t" - stdout:0)
wqcsc_tool_case(y4m_to_nv21        ok "-q|full.y4m|out.nv21" "" out.nv21 24)
wqcsc_tool_case(y4m_limited        ok "limited.y4m|out.rgba" "" out.rgba 32)
wqcsc_tool_case(y4m_chroma_444     error "c444.y4m|out.rgba" "c444.y4m: frame 0 is short: 12 of 24 bytes" out.rgba absent)
wqcsc_tool_case(y4m_chroma_411     error "c411.y4m|out.rgba" "c411.y4m: bad Y4M header: chroma C411 is not supported" out.rgba absent)
wqcsc_tool_case(bad_chroma         error "--chroma|middle|in.rgba|out.nv12" "bad chroma 'middle': expected topleft, center \\(or average\\) or left" out.nv12 absent)
wqcsc_tool_case(bad_upsample       error "--upsample|cubic|in.nv12|out.rgba" "bad upsampling 'cubic': expected nearest or linear" out.rgba absent)
wqcsc_tool_case(y4m_width_0        error "w0.y4m|out.rgba" "w0.y4m: bad Y4M header: W0: the width must be 1 to 65535" out.rgba absent)
wqcsc_tool_case(y4m_garbage        error "garbage.y4m|out.nv12" "garbage.y4m: frame 1 starts with 'GARBAGE' instead of FRAME" out.nv12 absent)
wqcsc_tool_case(y4m_cut            error "cut.y4m|out.nv12" "cut.y4m: frame 1 is short: 3 of 12 bytes" out.nv12 absent)
# The packed RGB byte orders (bgra, argb, abgr, rgb24, bgr24): files, -f/-t,
# sequences, batches and pipes, and the errors of their sizes and names.
wqcsc_tool_case(rgb24_to_nv12      ok "-q|-s|4x2|in.rgb24|out.nv12" "" out.nv12 12)
wqcsc_tool_case(nv12_to_bgr24      ok "-q|-s|4x2|in.nv12|out.bgr24" "" out.bgr24 24)
wqcsc_tool_case(bgra_to_abgr       ok "-q|-s|4x2|in.bgra|out.abgr" "" out.abgr 32)
wqcsc_tool_case(named_argb_to_rgb24 ok "-q|-s|4x2|-f|argb|-t|rgb24|in.bgra|out.bin" "" out.bin 24)
wqcsc_tool_case(seq_bgr24_to_y4m   ok "-q|-s|4x2|in3.bgr24|out.y4m" "" out.y4m 127)
wqcsc_tool_case(seq_bgr24_range    ok "-q|-s|4x2|--frames|1:|in3.bgr24|out.rgba" "" out.rgba 64)
wqcsc_tool_case(batch_packed       ok "-q|-s|4x2|-t|argb|-d|outdir|in.rgb24|in3.bgr24" "" outdir/in3.argb 96)
wqcsc_tool_case(pipe_bgr24_to_bgra ok "-q|-s|4x2|-f|bgr24|-t|bgra|-|-" "" - stdout:96 in3.bgr24)
wqcsc_tool_case(pipe_rgb24_short   error "-q|-s|4x2|-f|rgb24|-|out.bgr24" "standard input: frame 2 is short: 5 of 24 bytes" out.bgr24 absent in53.rgb24)
wqcsc_tool_case(rgb24_size_mismatch error "-s|4x4|in.rgb24|out.rgba" "in.rgb24 is 24 bytes, not a whole number of 4x4 rgb24 frames of 48 bytes" out.rgba absent)
wqcsc_tool_case(rgb24_short_file   error "-s|4x2|in53.rgb24|out.bgr24" "in53.rgb24 is 53 bytes, not a whole number of 4x2 rgb24 frames of 24 bytes \\(2 frames and 5 bytes\\)" out.bgr24 absent)
wqcsc_tool_case(batch_same_stem    error "-s|4x2|-t|argb|-d|outdir|in.rgb24|in.bgra" "two inputs would both be written to outdir/in.argb" outdir/in.argb absent)
wqcsc_tool_case(unknown_rgb        error "-f|rgb|-s|4x2|in.rgb24|out.rgba" "unknown format 'rgb' \\(known: png, rgba, bgra, argb, abgr, rgb24, bgr24," out.rgba absent)
wqcsc_tool_case(unknown_ext_rgb    error "-s|4x2|in.rgb24|out.rgb" "unknown format '.rgb' of 'out.rgb' \\(known: .png .rgba .bgra .argb .abgr .rgb24 .bgr24" out.rgb absent)

find_package(PNG QUIET)
if(PNG_FOUND)
  wqcsc_tool_case(png_to_nv12      ok "photo.png|out.nv12" "" out.nv12 73728)
  wqcsc_tool_case(png_to_bgr24     ok "photo.png|out.bgr24" "" out.bgr24 147456)
  wqcsc_tool_case(png_to_abgr      ok "-t|abgr|photo.png|out.bin" "" out.bin 196608)
  wqcsc_tool_case(rgb24_to_png     ok "-s|4x2|in.rgb24|out.png" "" out.png present)
  wqcsc_tool_case(seq_bgr24_pngs   ok "-q|-s|4x2|in3.bgr24|out-%d.png" "" out-2.png present)
  wqcsc_tool_case(not_a_png        error "bad.png|out.nv12" "cannot read bad.png as PNG" out.nv12 absent)
  wqcsc_tool_case(seq_one_png      error "-s|4x2|in3.nv12|out.png" "in3.nv12 has 3 frames to convert, and out.png is one PNG file" out.png absent)
  wqcsc_tool_case(seq_png_pattern  ok "-q|-s|4x2|--frames|1:|in3.nv12|out-%03d.png" "" out-002.png present)
  wqcsc_tool_case(seq_pick_frame   ok "-q|-s|4x2|--frame|2|in3.nv12|out.png" "" out.png present)
  wqcsc_tool_case(pipe_second_png  error "-q|-s|4x2|-f|nv12|-|out.png" "the input has more than one frame, and out.png is one PNG file" out.png absent in3.nv12)
else()
  wqcsc_tool_case(png_unsupported  error "bad.png|out.nv12" "cannot handle bad.png: this wqcsc was built without PNG support" out.nv12 absent)
endif()
