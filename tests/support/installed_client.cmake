# Steps shared by the installed-library client tests (run in script mode):
# install a component into a scratch prefix, ask pkg-config for its flags,
# build a client against the installed tree only and run it.

# Installs `component` of BUILD_DIR into PREFIX; fails when a listed file
# (relative to the prefix) is missing afterwards.
function(install_component component prefix)
  file(REMOVE_RECURSE "${WORK_DIR}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component ${component} --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install into ${prefix} failed")
  endif()
  foreach(f ${ARGN})
    if(NOT EXISTS "${prefix}/${f}")
      message(FATAL_ERROR "installed tree lacks ${f}")
    endif()
  endforeach()
endfunction()

# Builds CLIENT_SRC/client.cpp with the flags pkg-config gives for `package`
# from the installed tree (and any further compiler arguments), then runs it.
function(build_and_run_client package prefix)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${package}
    OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know the installed ${package}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")

  set(extra ${ARGN})
  if(SANITIZE)
    list(APPEND extra -fsanitize=address,undefined)
  endif()

  # Only the installed tree: the build and source folders are not on the paths.
  set(exe "${WORK_DIR}/client")
  execute_process(COMMAND ${CXX} ${extra} -Wall -Wextra -Werror "${CLIENT_SRC}/client.cpp" ${flags}
    "-Wl,-rpath,${prefix}/lib" -o "${exe}"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "client does not build against the installed library:\n${err}")
  endif()
  execute_process(COMMAND "${exe}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "client failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()
