# Warnings for the project's own targets; third-party headers are included as SYSTEM.
# Warnings stop the build where the toolchain is the one the code is checked with
# (./test.sh turns this on); packagers with newer compilers, which may warn about new
# things, keep the default.
option(LAUNCHER_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(launcher_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wshadow -Wformat=2)
  if(LAUNCHER_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
