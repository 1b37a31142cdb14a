# The installer's resource script and every file it reads. windres reports no dependencies of
# its own, so they are named here: a redrawn picture or a changed id rebuilds the resources.
#   include(${CMAKE_SOURCE_DIR}/res/resources.cmake)
#   cw_add_resources(extractor)
set(CW_RESOURCE_RC "${CMAKE_CURRENT_LIST_DIR}/resource.rc")
set(CW_RESOURCE_INPUTS
  "${CMAKE_CURRENT_LIST_DIR}/resource_ids.h"
  "${CMAKE_CURRENT_LIST_DIR}/extractor.manifest"
  "${CMAKE_CURRENT_LIST_DIR}/appicon.ico"
  "${CMAKE_CURRENT_LIST_DIR}/info.ico"
  "${CMAKE_CURRENT_LIST_DIR}/banner.jpg"
  "${CMAKE_CURRENT_LIST_DIR}/logo.jpg"
  "${CMAKE_CURRENT_LIST_DIR}/side.jpg"
  "${CMAKE_CURRENT_LIST_DIR}/backdrop.jpg")

# Adds the resource script to an executable of the directory this is called from.
function(cw_add_resources target)
  target_sources(${target} PRIVATE "${CW_RESOURCE_RC}")
  set_source_files_properties("${CW_RESOURCE_RC}" PROPERTIES OBJECT_DEPENDS "${CW_RESOURCE_INPUTS}")
endfunction()
