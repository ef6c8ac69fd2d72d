# cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake: writes
# DIR/service-worker.js from web/service-worker.js with the site's files
# and a version drawn from their contents, so that each build that changes
# a file is a new worker and a new kept copy.
file(GLOB names RELATIVE ${SITE} ${SITE}/* ${SITE}/icons/*)
list(REMOVE_ITEM names service-worker.js)
list(SORT names)
file(SHA256 ${TEMPLATE} digests)
set(files "'./'")
foreach(name ${names})
  if(IS_DIRECTORY ${SITE}/${name})
    continue()
  endif()
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests " ${name} ${digest}")
  string(APPEND files ", '${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${files}" text "${text}")
file(WRITE ${SITE}/service-worker.js "${text}")
