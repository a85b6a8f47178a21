# Installs Sarnel into a scratch prefix, builds a client against the installed
# header and library as an outside program would (pkg-config), and runs it.
# -DBUILD_DIR -DWORK_DIR -DCLIENT_SRC -DCXX -DSANITIZE
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component sarnel --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install into ${prefix} failed")
endif()
foreach(f include/sarnel.h lib/libsarnel.so lib/pkgconfig/sarnel.pc)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "installed tree lacks ${f}")
  endif()
endforeach()

find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs sarnel
  OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know the installed sarnel")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")

set(extra)
if(SANITIZE)
  set(extra -fsanitize=address,undefined)
endif()

# The header must also serve C callers.
execute_process(COMMAND cc -std=c99 -Wall -Wextra -Werror -fsyntax-only -x c "${CLIENT_SRC}/header_as_c.c"
  -I "${prefix}/include" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sarnel.h does not compile as C:\n${err}")
endif()

set(exe "${WORK_DIR}/client")
execute_process(COMMAND ${CXX} -std=c++17 -Wall -Wextra -Werror ${extra} "${CLIENT_SRC}/client.cpp"
  ${flags} "-Wl,-rpath,${prefix}/lib" -o "${exe}"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "client does not build against the installed library:\n${err}")
endif()
execute_process(COMMAND "${exe}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "client failed (${rc}):\n${out}\n${err}")
endif()
