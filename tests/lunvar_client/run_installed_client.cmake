# Installs Lunvar into a scratch prefix, builds a client against the installed
# headers and libraries as an outside program would (pkg-config), and runs it.
# -DBUILD_DIR -DWORK_DIR -DCLIENT_SRC -DCXX -DSANITIZE
include("${CMAKE_CURRENT_LIST_DIR}/../support/installed_client.cmake")
set(prefix "${WORK_DIR}/prefix")
install_component(lunvar "${prefix}"
  include/lunvar/widgets/wiz_dialog.h include/lunvar/widgets/draw_view_object.h
  include/lunvar/platform/normal/normal.h lib/liblunvar.so lib/libplatform_normal.so
  lib/libplatform_ui.so lib/libplatform_base.so lib/pkgconfig/lunvar.pc)
if(EXISTS "${prefix}/include/lunvar/platform/normal/normal_internal.h")
  message(FATAL_ERROR "the image library's internal header was installed")
endif()
build_and_run_client(lunvar "${prefix}")
