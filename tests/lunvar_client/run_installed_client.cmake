# Installs Lunvar into a scratch prefix, builds a client against the installed
# headers and libraries as an outside program would (pkg-config), and runs it.
# -DBUILD_DIR -DWORK_DIR -DCLIENT_SRC -DCXX -DSANITIZE
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component lunvar --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install into ${prefix} failed")
endif()
foreach(f include/lunvar/widgets/wiz_dialog.h include/lunvar/widgets/draw_view_object.h
          include/lunvar/platform/normal/normal.h lib/liblunvar.so lib/libplatform_normal.so
          lib/libplatform_ui.so lib/libplatform_base.so lib/pkgconfig/lunvar.pc)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "installed tree lacks ${f}")
  endif()
endforeach()
if(EXISTS "${prefix}/include/lunvar/platform/normal/normal_internal.h")
  message(FATAL_ERROR "the image library's internal header was installed")
endif()

find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs lunvar
  OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know the installed lunvar")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")

set(extra)
if(SANITIZE)
  set(extra -fsanitize=address,undefined)
endif()

# Only the installed tree: the build and source folders are not on the paths.
set(exe "${WORK_DIR}/client")
execute_process(COMMAND ${CXX} -Wall -Wextra -Werror ${extra} "${CLIENT_SRC}/client.cpp" ${flags}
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
