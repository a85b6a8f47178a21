# Installs Sarnel into a scratch prefix, builds a client against the installed
# header and library as an outside program would (pkg-config), and runs it.
# -DBUILD_DIR -DWORK_DIR -DCLIENT_SRC -DCXX -DSANITIZE
include("${CMAKE_CURRENT_LIST_DIR}/../support/installed_client.cmake")
set(prefix "${WORK_DIR}/prefix")
install_component(sarnel "${prefix}" include/sarnel.h lib/libsarnel.so lib/pkgconfig/sarnel.pc)

# The header must also serve C callers.
execute_process(COMMAND cc -std=c99 -Wall -Wextra -Werror -fsyntax-only -x c "${CLIENT_SRC}/header_as_c.c"
  -I "${prefix}/include" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sarnel.h does not compile as C:\n${err}")
endif()

build_and_run_client(sarnel "${prefix}" -std=c++17)
