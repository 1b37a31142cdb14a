# The installer's resource script and every file it reads. windres reports no dependencies of
# its own, so they are named here: a redrawn picture or a changed id rebuilds the resources.
#   include(${CMAKE_SOURCE_DIR}/res/resources.cmake)
#   cw_add_resources(extractor)
set(CW_RESOURCE_RC "${CMAKE_CURRENT_LIST_DIR}/resource.rc")

# The side picture carries the product's name. The committed one was drawn for the name in
# side.name; for another product's name the build draws it anew (scripts/make_pictures.py, which
# needs python3-pil and fonts-dejavu-core).
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/side.name" cw_committed_side_name LIMIT_COUNT 1
  ENCODING UTF-8)
if(CW_ID_PICTURE_NAME STREQUAL cw_committed_side_name)
  set(CW_SIDE_PICTURE "${CMAKE_CURRENT_LIST_DIR}/side.jpg")
  set(cw_side_drawn OFF)
else()
  set(CW_SIDE_PICTURE "${CW_IDENTITY_DIR}/side.jpg")
  set(cw_side_drawn ON)
endif()
file(CONFIGURE OUTPUT "${CW_IDENTITY_DIR}/pictures_rc.h"
  CONTENT "#define CW_SIDE_PICTURE \"@CW_SIDE_PICTURE@\"\n" @ONLY)

set(CW_RESOURCE_INPUTS
  "${CMAKE_CURRENT_LIST_DIR}/resource_ids.h"
  "${CW_IDENTITY_DIR}/identity_rc.h"
  "${CW_IDENTITY_DIR}/pictures_rc.h"
  "${CW_IDENTITY_DIR}/extractor.manifest"
  "${CMAKE_CURRENT_LIST_DIR}/appicon.ico"
  "${CMAKE_CURRENT_LIST_DIR}/info.ico"
  "${CMAKE_CURRENT_LIST_DIR}/banner.jpg"
  "${CMAKE_CURRENT_LIST_DIR}/logo.jpg"
  "${CW_SIDE_PICTURE}"
  "${CMAKE_CURRENT_LIST_DIR}/backdrop.jpg")

# Adds the resource script to an executable of the directory this is called from.
function(cw_add_resources target)
  if(cw_side_drawn)
    add_custom_command(OUTPUT "${CW_SIDE_PICTURE}"
      COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/scripts/make_pictures.py"
        --side "${CW_SIDE_PICTURE}" --name "${CW_ID_PICTURE_NAME}"
      # identity.cmake changes with the name (make_identity.py rewrites it only then).
      DEPENDS "${CMAKE_SOURCE_DIR}/scripts/make_pictures.py" "${CW_IDENTITY_DIR}/identity.cmake"
      COMMENT "Drawing the side picture for ${CW_ID_PICTURE_NAME}")
    target_sources(${target} PRIVATE "${CW_SIDE_PICTURE}")
  endif()
  target_sources(${target} PRIVATE "${CW_RESOURCE_RC}")
  set_source_files_properties("${CW_RESOURCE_RC}" PROPERTIES OBJECT_DEPENDS "${CW_RESOURCE_INPUTS}")
endfunction()
