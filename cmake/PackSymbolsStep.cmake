cmake_minimum_required(VERSION 3.20)
# Post-link step of qv_pack_symbols: IMAGE (linked with DWARF) becomes the stripped image with
# the packed debug data in its section ".qvsym".
# objcopy writes a time stamp into the image's header: the build's (EPOCH_FILE, see
# cmake/GitRevision.cmake), not the clock's, so that every build of one commit is the same.
# Usage: cmake -DIMAGE=... -DPACKER=... -DBINUTILS_PREFIX=.../x86_64-w64-mingw32- -DEPOCH_FILE=...
#              -P PackSymbolsStep.cmake
if(NOT IMAGE OR NOT PACKER OR NOT BINUTILS_PREFIX OR NOT EPOCH_FILE)
  message(FATAL_ERROR "PackSymbolsStep.cmake needs IMAGE, PACKER, BINUTILS_PREFIX and EPOCH_FILE")
endif()
file(STRINGS ${EPOCH_FILE} epoch LIMIT_COUNT 1)
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no time stamp in ${EPOCH_FILE}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(work ${IMAGE}.symbols)
file(MAKE_DIRECTORY ${work})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}): ${errors}")
  endif()
endfunction()

run(${BINUTILS_PREFIX}nm -C -n ${IMAGE} OUTPUT_FILE ${work}/nm.txt)
# --wide: file names in full (without it, long ones are cut at the left).
run(${BINUTILS_PREFIX}objdump --wide --dwarf=decodedline ${IMAGE} OUTPUT_FILE ${work}/lines.txt)
run(${PACKER} ${IMAGE} ${work}/nm.txt ${work}/lines.txt ${work}/packed.bin OUTPUT_QUIET)
run(${BINUTILS_PREFIX}objcopy --strip-all ${IMAGE} ${work}/stripped.bin)

# The new section goes after the image's last one: at SizeOfImage, which is section-aligned.
execute_process(COMMAND ${BINUTILS_PREFIX}objdump -p ${work}/stripped.bin OUTPUT_VARIABLE headers RESULT_VARIABLE status)
string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" _ "${headers}")
set(image_base ${CMAKE_MATCH_1})
string(REGEX MATCH "SizeOfImage[ \t]+([0-9a-fA-F]+)" _ "${headers}")
set(image_size ${CMAKE_MATCH_1})
if(NOT status EQUAL 0 OR NOT image_base OR NOT image_size)
  message(FATAL_ERROR "cannot read the headers of ${IMAGE}")
endif()
math(EXPR section_address "0x${image_base} + 0x${image_size}" OUTPUT_FORMAT HEXADECIMAL)

run(${BINUTILS_PREFIX}objcopy
    --add-section .qvsym=${work}/packed.bin
    --set-section-flags .qvsym=contents,alloc,load,readonly,data
    --change-section-address .qvsym=${section_address}
    ${work}/stripped.bin ${work}/packed-image.bin)
file(RENAME ${work}/packed-image.bin ${IMAGE})
file(SIZE ${work}/stripped.bin stripped_size)
file(SIZE ${work}/packed.bin packed_size)
file(SIZE ${IMAGE} final_size)
file(WRITE ${work}/sizes.txt "stripped ${stripped_size}\npacked ${packed_size}\nfinal ${final_size}\n")
