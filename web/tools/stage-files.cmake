# Stages the files the page loads into its virtual file system: data/ (less the authoring
# scenes) at /data, the font at /fonts/DejaVuSans-Bold.ttf.
#   cmake -DDATA=<repo>/data -DFONT=<ttf> -DOUT=<folder> -DSTAMP=<file> -P stage-files.cmake
#
# The font keeps only the characters a phone screen of this game shows (Latin, punctuation,
# currency, arrows and a few signs) and drops its hinting, which a baked atlas never uses: the
# whole file would be most of the download. Without Debian's python3-fonttools the whole font
# goes in, with a warning.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/data" "${OUT}/fonts")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${DATA}" "${DATA}/*")
foreach(entry IN LISTS entries)
  if(NOT entry STREQUAL "authoring")
    file(COPY "${DATA}/${entry}" DESTINATION "${OUT}/data")
  endif()
endforeach()

set(font_out "${OUT}/fonts/DejaVuSans-Bold.ttf")
set(unicodes "U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2195,U+2212,U+2605-2606,U+2713,U+2715,U+FFFD")
set(subset_ok FALSE)
if(EXISTS /usr/bin/python3)
  execute_process(COMMAND /usr/bin/python3 -m fontTools.subset "${FONT}" "--unicodes=${unicodes}"
      --no-hinting --layout-features=kern --output-file=${font_out}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0 AND EXISTS "${font_out}")
    set(subset_ok TRUE)
  endif()
endif()
if(NOT subset_ok)
  message(WARNING "web: cannot cut the font down (python3-fonttools missing?); shipping it whole")
  file(COPY_FILE "${FONT}" "${font_out}")
endif()
file(TOUCH "${STAMP}")
