# cmake -DEXECUTABLE=... -DOUTPUT=... -DSHLIBDEPS=... -DEXTRA_DEPENDS=... -P LauncherShlibDepends.cmake
# Writes the Depends value dpkg-shlibdeps computes for one executable. dpkg-shlibdeps
# wants a source package's control file, so it runs in a scratch folder with one.
set(scratch ${OUTPUT}.work)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/debian)
file(WRITE ${scratch}/debian/control "Source: launcher\n\nPackage: launcher\nArchitecture: any\n")
execute_process(
  COMMAND ${SHLIBDEPS} -O ${EXECUTABLE}
  WORKING_DIRECTORY ${scratch}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE result)
file(REMOVE_RECURSE ${scratch})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${err}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${out}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "dpkg-shlibdeps gave no dependencies: ${out}")
endif()
# Qt loads its window-system plugins at run time, out of dpkg-shlibdeps' sight.
file(WRITE ${OUTPUT} "${CMAKE_MATCH_1}, ${EXTRA_DEPENDS}\n")
