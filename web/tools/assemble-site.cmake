# Puts the page shell, manifest and icons beside the built facet.js/.wasm/.data and writes the
# service worker with its cache version: a hash of every file it caches, so any change to the
# site is a new cache and an unchanged rebuild keeps the players' cache.
#   cmake -DSRC=<repo>/web -DSITE=<site folder> -P assemble-site.cmake
cmake_minimum_required(VERSION 3.25)

file(COPY "${SRC}/index.html" "${SRC}/manifest.webmanifest" DESTINATION "${SITE}")
file(REMOVE_RECURSE "${SITE}/icons")
file(COPY "${SRC}/icons" DESTINATION "${SITE}")

set(cached index.html manifest.webmanifest facet.js facet.wasm facet.data)
file(GLOB icons RELATIVE "${SITE}" "${SITE}/icons/*")
list(SORT icons)
list(APPEND cached ${icons})
set(digest_input "")
set(FACET_SITE_FILES "")
foreach(f IN LISTS cached)
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "web: ${SITE}/${f} is missing")
  endif()
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND digest_input "${f} ${h}\n")
  string(APPEND FACET_SITE_FILES "  \"${f}\",\n")
endforeach()
file(SHA256 "${SRC}/sw.js" h)
string(APPEND digest_input "sw.js ${h}\n")
string(SHA256 digest "${digest_input}")
string(SUBSTRING "${digest}" 0 12 FACET_SITE_VERSION)
configure_file("${SRC}/sw.js" "${SITE}/sw.js" @ONLY)
