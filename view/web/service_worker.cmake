# Writes the service worker from its template: the files it keeps, and a
# cache name made from their contents, so the same files give the same bytes.
#   cmake -DTEMPLATE=... -DSITE=... -DOUTPUT=... -DFILES=a;b;... -P service_worker.cmake
set(names "\"./\"")
set(contents "")
list(SORT FILES)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  string(APPEND names ", \"${name}\"")
  file(SHA256 ${file} hash)
  string(APPEND contents "${name} ${hash}\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES ${names})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
